#include "SessionFixture.h"

namespace {
const QString kTooLittle = "Write a few words about why you're pausing.";
const QString kNotAReason = "That doesn't look like a reason. Say what's going on.";
} // namespace

TEST(PauseNoteCheck, SampleNotes)
{
    struct Case
    {
        QString note;
        QString result;
    };
    const Case cases[] = {
        {"", kTooLittle},
        {"  \n\t ", kTooLittle},
        {"tired", kTooLittle},
        {"12345678!!", kTooLittle},
        {"ababab", kNotAReason},
        {"zzzzzzzz", kNotAReason},
        {"asdfgh", kNotAReason},
        {"qwerty uiop", kNotAReason},
        {"abcdefg", kNotAReason},
        {"asdf jkl", kNotAReason},
        {"asdf is ok", QString()},
        {"rhythm", QString()},
        {"hmm ok ok brr", kTooLittle},
        {"strengths", QString()},
        {"watch three", kNotAReason},
        {"soooo tired", kNotAReason},
        {"sooo tired", QString()},
        {"my phone rang twice", QString()},
        {"MY PHONE RANG TWICE", QString()},
        {"aeiouaeiou", kNotAReason}, // vowel share above 0.8
        {QStringLiteral("élève malade"), QString()}, // accented letters are letters
    };
    for (const Case &c : cases) {
        const QString got = MeboAppStateManager::otherPauseReasonProblem(c.note);
        EXPECT_EQ(got.isNull(), c.result.isNull()) << c.note.toStdString();
        EXPECT_EQ(got, c.result) << c.note.toStdString();
    }
}

class PauseTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        state->setIsCommitmentModeOn(false);
        startRunning();
        state->requestStop(MeboAppStateManager::Pause);
    }
};

TEST_F(PauseTest, OtherWithARejectedNoteChangesNothing)
{
    for (const std::optional<QString> &note : {std::optional<QString>(), std::optional<QString>("asdf jkl")}) {
        state->confirmPause(MeboAppStateManager::Other, note);
        EXPECT_TRUE(state->isTimerActive());
        EXPECT_TRUE(state->isPauseReasonPresented());
        EXPECT_FALSE(state->stats().pauseReasons);
    }
}

TEST_F(PauseTest, AcceptedNoteIsTrimmedCutAndTheOldestDropsAtFiftyOne)
{
    const QString longNote = "  " + QString("my phone rang twice ").repeated(15) + "\n";
    state->confirmPause(MeboAppStateManager::Other, longNote);
    EXPECT_FALSE(state->isTimerActive());
    EXPECT_TRUE(state->isGoalDefined());
    ASSERT_TRUE(state->stats().otherPauseNotes);
    EXPECT_EQ(state->stats().otherPauseNotes->first().size(), 200);
    EXPECT_FALSE(state->stats().otherPauseNotes->first().startsWith(' '));
    EXPECT_EQ(state->stats().pauseReasons->value("Other"), 1);

    for (int i = 0; i < 50; ++i) {
        state->toggleTimer();
        state->requestStop(MeboAppStateManager::Pause);
        state->confirmPause(MeboAppStateManager::Other, QString("my phone rang %1 times").arg(i));
    }
    EXPECT_EQ(state->stats().otherPauseNotes->size(), 50);
    EXPECT_EQ(state->stats().otherPauseNotes->first(), "my phone rang 0 times");
    EXPECT_EQ(state->stats().otherPauseNotes->last(), "my phone rang 49 times");
    EXPECT_EQ(state->stats().pauseReasons->value("Other"), 51);
}

TEST_F(PauseTest, TheCutKeepsAnEmojiAtTheBoundaryWhole)
{
    standInAccount()->setUserID(QString("acct-1"));
    state->activateAccount("acct-1");
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 199 characters, then an emoji as the 200th, then more.
    const QString note = QString("my phone rang twice ").repeated(10).left(199) + grin + " and then again";
    state->confirmPause(MeboAppStateManager::Other, note);
    ASSERT_TRUE(state->stats().otherPauseNotes);
    const QString stored = state->stats().otherPauseNotes->first();
    EXPECT_TRUE(stored.endsWith(grin));
    EXPECT_EQ(stored.size(), 201) << "200 characters, the last of them two UTF-16 units";

    // The statistics file holds valid text: the emoji, not half of it.
    QFile f(file("stats"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("\xF0\x9F\x98\x80")) << bytes.right(80).constData();
    EXPECT_FALSE(bytes.contains("\\ud83d"));
}

TEST_F(PauseTest, ReasonsAreCountedByText)
{
    state->confirmPause(MeboAppStateManager::LostFocus, std::nullopt);
    EXPECT_EQ(state->stats().pauseReasons->value("Lost focus"), 1);
    EXPECT_FALSE(state->stats().otherPauseNotes);
    EXPECT_FALSE(state->isPauseReasonPresented());
}

TEST_F(PauseTest, FinishedEarlyCompletesInsteadOfPausing)
{
    step(120);
    state->confirmPause(MeboAppStateManager::Finished, std::nullopt);
    ASSERT_TRUE(state->completedSession());
    EXPECT_TRUE(state->completedSession()->endedEarly);
    EXPECT_EQ(state->completedSession()->minutes, 2);
    EXPECT_FALSE(state->isGoalDefined());
    EXPECT_EQ(state->stats().pauseReasons->value("Finished early"), 1);
}

TEST(PauseReasons, RawTexts)
{
    QStringList texts;
    for (auto r : MeboAppStateManager::allPauseReasons())
        texts.append(MeboAppStateManager::pauseReasonText(r));
    EXPECT_EQ(texts, (QStringList{"Need a break", "Interrupted", "Lost focus", "Finished early", "Other"}));
    EXPECT_EQ(MeboAppStateManager::pauseReasonFromText("Lost focus"), MeboAppStateManager::LostFocus);
    EXPECT_FALSE(MeboAppStateManager::pauseReasonFromText("lost focus"));
}
