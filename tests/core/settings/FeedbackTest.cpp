/*
 * Checks when the feedback prompt appears and what the feedback form does when it is sent or
 * closed. The manager keeps its schedule in prefs under keys that end in the account's ID, and
 * takes the time from a manual clock or from the moment passed to checkIfDue. The sheet collects a
 * rating and a message, hands them to a submit function and reports the outcome to the manager.
 * Submissions are held back here, so each test decides when a send is answered and whether it
 * succeeded.
 */
#include "TestEnvironment.h"

#include "StandInServices.h"
#include "foundation/Clock.h"
#include "foundation/Graphemes.h"
#include "settings/FeedbackManager.h"
#include "settings/FeedbackSheetModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
const QDateTime kStart(QDate(2026, 1, 5), QTime(9, 0));
}

class FeedbackTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        // The account is set before the manager is built, and its ID is the suffix that stored()
        // looks for.
        standInAccount()->setUserID(QStringLiteral("user-1"));
        clock.set(kStart);
        // The lambda reads timerActive at each call, so a test can start or end a session after
        // the manager exists.
        manager = std::make_unique<FeedbackManager>(&clock, prefs(), standInAccount(), [this] { return timerActive; });
    }
    void TearDown() override
    {
        manager.reset();
        SarvelTest::TearDown();
    }
    // Reads only user-1's keys; tests with a second account ask prefs directly. An invalid result
    // means that nothing was recorded.
    QVariant stored(const char *base) const { return prefs()->value(QString::fromLatin1(base) + QStringLiteral("-user-1")); }
    // A fresh sheet whose sends answer `ok`.
    std::unique_ptr<FeedbackSheetModel> sheet(bool fromSettings)
    {
        FeedbackSheetModel::Services s;
        s.manager = manager.get();
        s.prefs = prefs();
        // Nothing is answered here: the callback waits in pending until the test calls it with
        // true or false, which leaves room to look at the form in mid-send.
        s.submit = [this](std::optional<int> rating, const QString &message, std::function<void(bool)> done) {
            sent.append({rating, message});
            pending.append(std::move(done));
        };
        auto m = std::make_unique<FeedbackSheetModel>(s);
        m->setFromSettings(fromSettings);
        return m;
    }

    // Declared before manager, which is given its address, so it is also destroyed later.
    ManualClock clock;
    bool timerActive = false;
    std::unique_ptr<FeedbackManager> manager;
    QList<QPair<std::optional<int>, QString>> sent;
    QList<std::function<void(bool)>> pending;
};

TEST_F(FeedbackTest, TheFirstActivationStartsTheWeekAndLaterOnesKeepIt)
{
    manager->activateAccount();
    EXPECT_EQ(stored("feedback.firstSeen").toDateTime(), kStart);
    EXPECT_FALSE(manager->isPresented());
    clock.advanceSeconds(3600);
    // An hour later the stored start is unchanged. If each activation moved it, the week would
    // never run out for someone who opens the app daily.
    manager->activateAccount();
    EXPECT_EQ(stored("feedback.firstSeen").toDateTime(), kStart);
}

TEST_F(FeedbackTest, ThePromptIsDueAfterExactlyAWeekAndASnoozeOfExactlyThreeDays)
{
    manager->activateAccount();
    struct Case
    {
        qint64 seconds;
        bool due;
    };
    // A week is 7 × 86,400 = 604,800 seconds: one second less is too early, and the exact moment
    // counts as due.
    for (const Case c : {Case{604799, false}, Case{604800, true}}) {
        // Clears the flag, so each case shows what its own check did.
        manager->setIsPresented(false);
        manager->checkIfDue(kStart.addSecs(c.seconds));
        EXPECT_EQ(manager->isPresented(), c.due) << c.seconds;
    }

    clock.set(kStart.addSecs(700000));
    manager->later();
    EXPECT_FALSE(manager->isPresented());
    // The snooze runs from the moment of the answer, not from when the prompt fell due: 700,000 +
    // 259,200 (three days) = 959,200 seconds after the start.
    const QDateTime snooze = clock.now().addSecs(259200);
    EXPECT_EQ(stored("feedback.nextAsk").toDateTime(), snooze);
    manager->checkIfDue(snooze.addSecs(-1));
    EXPECT_FALSE(manager->isPresented());
    manager->checkIfDue(snooze);
    EXPECT_TRUE(manager->isPresented());
}

TEST_F(FeedbackTest, DoneOrARunningSessionKeepsThePromptAway)
{
    manager->activateAccount();
    const QDateTime due = kStart.addSecs(604800);
    timerActive = true;
    manager->checkIfDue(due);
    EXPECT_FALSE(manager->isPresented());
    EXPECT_FALSE(stored("feedback.nextAsk").isValid()); // nothing recorded
    timerActive = false;
    // The same moment that was refused during the session now succeeds, so a running session only
    // holds the prompt back and uses nothing up.
    manager->checkIfDue(due);
    EXPECT_TRUE(manager->isPresented());

    manager->stopAsking();
    EXPECT_FALSE(manager->isPresented());
    EXPECT_EQ(stored("feedback.done"), QVariant(true));
    prefs()->setValue(QStringLiteral("feedback.nextAsk-user-1"), kStart); // a past snooze
    // The week and the snooze are both long past, so only the done mark can be keeping the prompt
    // away.
    manager->checkIfDue(due.addDays(30));
    EXPECT_FALSE(manager->isPresented());
}

TEST_F(FeedbackTest, EachAccountKeepsItsOwnSchedule)
{
    manager->activateAccount();
    manager->stopAsking();
    // The day's gap tells the two starts apart: user-2's week has to begin now, not at kStart, and
    // user-1's done mark must not carry over.
    clock.advanceSeconds(86400);
    standInAccount()->setUserID(QStringLiteral("user-2"));
    manager->activateAccount();
    EXPECT_EQ(prefs()->value(QStringLiteral("feedback.firstSeen-user-2")).toDateTime(), clock.now());
    manager->checkIfDue(clock.now().addSecs(604800));
    EXPECT_TRUE(manager->isPresented());
}

// A prompt shown for one account does not stay up for the next, whose own schedule is not due.
TEST_F(FeedbackTest, ActivationClearsAShownPromptFirst)
{
    manager->activateAccount();
    manager->checkIfDue(kStart.addSecs(604800));
    ASSERT_TRUE(manager->isPresented());
    standInAccount()->setUserID(QStringLiteral("user-2"));
    manager->activateAccount();
    EXPECT_FALSE(manager->isPresented());

    // An account that is due shows it again.
    clock.set(kStart.addSecs(604800));
    standInAccount()->setUserID(QStringLiteral("user-1"));
    // user-1's week began at kStart and is now exactly over. Activation alone shows the prompt,
    // with no call to checkIfDue.
    manager->activateAccount();
    EXPECT_TRUE(manager->isPresented());
}

TEST_F(FeedbackTest, SendNeedsARatingOrAMessageAndKeepsAtMostTwoThousandCharacters)
{
    auto m = sheet(false);
    EXPECT_FALSE(m->canSend());
    // White space alone does not count as a message; the rating below is then enough without any
    // text.
    m->setMessage(QStringLiteral(" \n\t"));
    EXPECT_FALSE(m->canSend());
    m->rate(3);
    EXPECT_TRUE(m->canSend());
    m->rate(5);
    EXPECT_EQ(m->ratingValue(), 5);
    m->rate(0); // no control clears the rating
    EXPECT_EQ(m->ratingValue(), 5);

    // 2,500 characters people see, each two UTF-16 units: the cut never splits one.
    QString pasted;
    for (int i = 0; i < 2500; ++i)
        pasted += QString::fromUtf8("\xF0\x9F\x91\x8D");
    m->setMessage(pasted);
    // 5,000 UTF-16 units go in and 4,000 stay, which is 2,000 whole characters. A limit counted in
    // units would have kept only 1,000 of them.
    EXPECT_EQ(Graphemes::count(m->message()), 2000);
    EXPECT_EQ(m->message().size(), 4000);
    EXPECT_EQ(FeedbackSheetModel::starLabel(1), QStringLiteral("1 star"));
    EXPECT_EQ(FeedbackSheetModel::starLabel(5), QStringLiteral("5 stars"));
}

TEST_F(FeedbackTest, AFailedSendKeepsTheFormAndASuccessfulOneRecordsDone)
{
    manager->setIsPresented(true);
    auto m = sheet(false);
    m->rate(4);
    m->setMessage(QStringLiteral("  Love the timer  "));
    m->send();
    EXPECT_TRUE(m->sending());
    // While the answer is outstanding the form cannot be sent again, though its rating and message
    // are still filled in.
    EXPECT_FALSE(m->canSend());
    EXPECT_EQ(m->sendTitle(), QStringLiteral("Sending") + QChar(0x2026));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().first, 4);
    // The message goes out without the spaces around it.
    EXPECT_EQ(sent.first().second, QStringLiteral("Love the timer"));
    // A failure shows its text, keeps the rating for another try and leaves the account unmarked,
    // so the prompt can still return.
    pending.takeFirst()(false);
    EXPECT_EQ(m->result(), FeedbackSheetModel::failureText());
    EXPECT_EQ(m->ratingValue(), 4);
    EXPECT_FALSE(stored("feedback.done").isValid());

    m->send();
    EXPECT_TRUE(m->result().isEmpty()); // cleared as the next send starts
    pending.takeFirst()(true);
    EXPECT_TRUE(m->sentOK());
    EXPECT_EQ(stored("feedback.done"), QVariant(true));
    EXPECT_TRUE(manager->isPresented()); // the confirmation stays until Done
    QSignalSpy closed(m.get(), &FeedbackSheetModel::closeRequested);
    m->done();
    EXPECT_FALSE(manager->isPresented());
    EXPECT_EQ(closed.size(), 1);
    // Leaving after a successful send must not count as putting the prompt off.
    EXPECT_FALSE(stored("feedback.nextAsk").isValid());
}

TEST_F(FeedbackTest, ClosingSnoozesOnlyAnUnansweredPrompt)
{
    struct Case
    {
        const char *name;
        bool fromSettings;
        bool dontAsk;
        // Whether closing should leave a next-ask time stored, and below it whether it should
        // leave the done mark.
        bool snoozed;
        bool done;
    };
    for (const Case c :
         {Case{"prompt, Not now", false, false, true, false}, Case{"prompt, Don't ask again", false, true, false, true},
          Case{"settings, Cancel", true, false, false, false}}) {
        SCOPED_TRACE(c.name);
        // The cases share one manager and one prefs, so a key left by an earlier case would spoil
        // the checks at the end of the next.
        prefs()->remove(QStringLiteral("feedback.nextAsk-user-1"));
        prefs()->remove(QStringLiteral("feedback.done-user-1"));
        manager->setIsPresented(!c.fromSettings);
        auto m = sheet(c.fromSettings);
        EXPECT_EQ(m->showsDontAskAgain(), !c.fromSettings);
        EXPECT_EQ(m->eyebrow(), c.fromSettings ? QStringLiteral("Feedback") : QStringLiteral("A week with Sarvel"));
        EXPECT_EQ(m->firstButtonTitle(), c.fromSettings ? QStringLiteral("Cancel") : QStringLiteral("Not now"));
        QSignalSpy closed(m.get(), &FeedbackSheetModel::closeRequested);
        if (c.dontAsk)
            m->dontAskAgain();
        else
            m->close();
        EXPECT_EQ(closed.size(), 1);
        EXPECT_FALSE(manager->isPresented());
        // Cancelling the form opened from settings writes neither key, so looking at it there
        // leaves the prompt's schedule as it was.
        EXPECT_EQ(stored("feedback.nextAsk").isValid(), c.snoozed);
        EXPECT_EQ(stored("feedback.done").isValid(), c.done);
    }
}
