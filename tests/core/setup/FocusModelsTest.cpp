/*
 * Checks the models behind the focus screens: timer card, own-goal card, dial, countdown,
 * protection lines, set-up row and milestones. Texts and figures are mostly tested through static
 * functions with fixed values. The other tests build a model on the fixture's shared app state or
 * focus manager, act on one side and read the result on the other. Time moves through step(), in
 * seconds, and steps made by the AI arrive when a test answers the pending request.
 */
#include "SetupFixture.h"

#include "setup/FocusCountdownModel.h"
#include "setup/FocusDialModel.h"
#include "setup/FocusOwnGoalModel.h"
#include "setup/FocusSetupRowModel.h"
#include "setup/FocusTimerModel.h"
#include "setup/MilestonesModel.h"
#include "setup/SessionProtectionModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

TEST_F(SetupTest, FormattedTimeHasNoHourField)
{
    // Spelling out the first std::pair fixes the element type, and the other braces convert to it.
    // Minutes are padded to two digits but may grow to three: 7200 / 60 = 120, so the text is
    // "120:00".
    for (const auto &[s, text] :
         {std::pair{0, "00:00"}, {59, "00:59"}, {60, "01:00"}, {1500, "25:00"}, {3600, "60:00"}, {7200, "120:00"}})
        EXPECT_EQ(FocusTimerModel::formattedTimeFor(s), text) << s;
}

TEST_F(SetupTest, SessionFaceRule)
{
    struct Case
    {
        bool active;
        bool goal;
        qint64 remaining;
        qint64 total;
        bool face;
    };
    // A running timer shows the session face whatever the other values are. A stopped one needs
    // both a goal and partly used time: 300 of 1500 qualifies, while 1500 of 1500 (untouched) and
    // 0 of 1500 (used up) don't.
    const Case cases[] = {
        {false, true, 1500, 1500, false}, {false, true, 0, 1500, false},  {true, false, 1500, 1500, true},
        {true, true, 0, 1500, true},      {false, true, 300, 1500, true}, {false, false, 300, 1500, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FocusTimerModel::hasSessionFor(c.active, c.goal, c.remaining, c.total), c.face)
            << c.active << c.goal << c.remaining;
    // The content is the window less an inset on both sides, 1300 - 2 × 70 = 1160, and a window
    // too narrow for the insets gives 0, not a negative width.
    EXPECT_EQ(FocusTimerModel::contentWidth(40), 0);
    EXPECT_EQ(FocusTimerModel::contentWidth(1300), 1160);
    EXPECT_EQ(FocusTimerModel::sideInset(1300), 70);
}

TEST_F(SetupTest, TimerCardButtons)
{
    FocusTimerModel card(state.get());
    EXPECT_EQ(card.primaryTitle(), "Start Focus");
    EXPECT_EQ(card.goalLine(), "No goal set yet");
    // With no goal defined the main button opens the session set-up and leaves the timer stopped;
    // further down, with a goal, the same call starts the timer.
    card.primary();
    EXPECT_TRUE(state->isSessionSetupPresented());
    EXPECT_FALSE(state->isTimerActive());

    // Created before the session starts so that it catches both changes of face: on at the start,
    // off at the reset.
    QSignalSpy face(&card, &FocusTimerModel::hasSessionChanged);
    state->startSession("Essay", 25, QString(), false);
    EXPECT_EQ(card.primaryTitle(), "Pause Focus");
    EXPECT_EQ(card.primarySymbol(), "pause.fill");
    EXPECT_EQ(card.goalLine(), "Essay");
    EXPECT_TRUE(card.hasSession());
    card.reset();
    EXPECT_FALSE(state->isTimerActive());
    EXPECT_EQ(card.primaryTitle(), "Resume Focus");
    EXPECT_FALSE(card.hasSession()); // back to the set-up face, goal still defined
    EXPECT_EQ(face.count(), 2);
    card.primary();
    EXPECT_TRUE(state->isTimerActive());
    EXPECT_TRUE(state->isCountdownPresented());

    EXPECT_EQ(card.shieldBadgeText(), "Shield Engaged");
    state->setIsShieldActive(false);
    EXPECT_EQ(card.shieldBadgeText(), "Shield Paused");
    EXPECT_EQ(card.shieldBadgeSymbol(), "shield.slash");
}

TEST_F(SetupTest, OwnGoalCard)
{
    bool reduce = true;
    FocusOwnGoalModel card(state.get(), [&] { return reduce; });
    // Blanks and line breaks alone count as no goal, so start() does nothing and the time limit
    // stays hidden.
    card.setGoal("  \n ");
    EXPECT_FALSE(card.showsTimeLimit());
    card.start();
    EXPECT_FALSE(state->isGoalDefined());
    EXPECT_EQ(card.startTitle(), "Start 25 min focus");
    // The slider hands over fractions and values out of range: 180.7 becomes 180, and 1 is raised
    // to the minimum of 5.
    card.setMinutesFromSlider(180.7);
    EXPECT_EQ(card.valueText(), "180 min");
    card.setMinutesFromSlider(1);
    EXPECT_EQ(card.sliderAccessibleValue(), "5 minutes");
    card.setMinutesFromSlider(45);
    EXPECT_EQ(card.startAccessibleLabel(), "Start 45 minute focus on your goal");
    card.setGoal("  Read ch. 4  ");
    EXPECT_TRUE(card.showsTimeLimit());
    card.start();
    // The goal reaches the session trimmed, and 45 minutes become 45 × 60 = 2700 seconds.
    EXPECT_EQ(state->focusGoal(), "Read ch. 4");
    EXPECT_EQ(state->timerTotalSeconds(), 2700);
    EXPECT_TRUE(state->isTimerActive());
    EXPECT_TRUE(state->isCountdownPresented());
    // Starting empties the goal but keeps the chosen minutes for the next time, and the card hides
    // while the session exists.
    EXPECT_EQ(card.goal(), "");
    EXPECT_EQ(card.focusMinutes(), 45);
    EXPECT_FALSE(card.isVisible());
}

TEST_F(SetupTest, DialFigures)
{
    // A total of zero, as before a session is set up, must give 0 and not a division by zero.
    EXPECT_EQ(FocusDialModel::progressFor(0, 0), 0);
    EXPECT_EQ(FocusDialModel::ringStepFor(300, 0), 0);
    EXPECT_EQ(FocusDialModel::secondHandAngleFor(0, 0), 0);
    // More time left than the total gives a progress above 1, as it isn't clamped, while the
    // second hand rests at 0 instead of turning backwards.
    EXPECT_GT(FocusDialModel::progressFor(2000, 1500), 1);
    EXPECT_EQ(FocusDialModel::secondHandAngleFor(2000, 1500), 0);
    // 61 seconds gone at 6 degrees a second make 366. The angle isn't wrapped to 6, because a
    // wrapped one would fall from 354 to 0 at the full minute.
    EXPECT_EQ(FocusDialModel::secondHandAngleFor(1500 - 61, 1500), 366);
    EXPECT_EQ(FocusDialModel::timeTextFor(3599), "59:59");
    EXPECT_EQ(FocusDialModel::timeTextFor(3600), "60:00");
    // The limit lies between 628 and 629 seconds: a circle 300 across has a rim of about 942.5,
    // which is just over 1.5 per second for the first and just under for the second. The last
    // argument rules out gliding even at 600 seconds.
    EXPECT_TRUE(FocusDialModel::glides(300, 628, false));
    EXPECT_FALSE(FocusDialModel::glides(300, 629, false));
    EXPECT_FALSE(FocusDialModel::glides(300, 600, true));
    EXPECT_FALSE(FocusDialModel::glides(300, 1500, false));
    // 754 seconds are 12 × 60 + 34. The goal follows the comma even when it is empty, which leaves
    // the comma and blank at the end of the finished text.
    EXPECT_EQ(FocusDialModel::accessibleLabelFor(754, "Essay"), "12 minutes 34 seconds remaining, Essay");
    EXPECT_EQ(FocusDialModel::accessibleLabelFor(0, ""), "Session complete, ");
    // The dial has fixed sizes and doesn't shrink gradually: one unit below 368 it drops from 300
    // straight to 230.
    EXPECT_EQ(FocusDialModel::diameterFitting(368), 300);
    EXPECT_EQ(FocusDialModel::diameterFitting(367), 230);
}

TEST_F(SetupTest, DialPushesTheTimeOnlyWhenItChanges)
{
    FocusDialModel dial(state.get());
    QSignalSpy pushes(&dial, &FocusDialModel::timePropsChanged);
    state->startSession("Essay", 25, QString(), false);
    EXPECT_EQ(dial.timeProps().value("text"), "25:00");
    // Starting a session may push more than once, so the later checks count from here and not from
    // zero.
    const int afterStart = pushes.count();
    step(1);
    EXPECT_EQ(dial.timeProps().value("text"), "24:59");
    EXPECT_EQ(pushes.count(), afterStart + 1);
    // Neither of these touches the time, so the dial's time properties must not be pushed again; a
    // push for any state change would fail here.
    state->addMilestone("other change");
    state->setIsShieldActive(false);
    EXPECT_EQ(pushes.count(), afterStart + 1);
}

TEST_F(SetupTest, CountdownTexts)
{
    // Elapsed time is total less remaining: 1500 - 746 = 754, shown as "12:34". Minutes aren't
    // padded and don't roll over into hours, so 3665 gives "61:05". More remaining than total
    // would be negative and is held at "0:00".
    EXPECT_EQ(FocusCountdownModel::elapsedTextFor(1500, 1500), "0:00");
    EXPECT_EQ(FocusCountdownModel::elapsedTextFor(1500, 746), "12:34");
    EXPECT_EQ(FocusCountdownModel::elapsedTextFor(3665, 0), "61:05");
    EXPECT_EQ(FocusCountdownModel::elapsedTextFor(1500, 2000), "0:00");
    EXPECT_EQ(FocusCountdownModel::statusLineFor(true, 0), "Finished");
    EXPECT_EQ(FocusCountdownModel::statusLineFor(true, 10), "Working on");
    EXPECT_EQ(FocusCountdownModel::statusLineFor(false, 10), "Paused on");
    EXPECT_EQ(FocusCountdownModel::goalLineFor(""), "Your session");
    // An empty goal alone is replaced; other text passes through with its blanks.
    EXPECT_EQ(FocusCountdownModel::goalLineFor(" x "), " x ");
    const QLocale c(QLocale::C);
    const QDateTime now(QDate(2026, 3, 4), QTime(10, 0));
    // No time left gives "Done" and a stopped timer gives "Paused"; otherwise the remaining
    // seconds are added to the given time, so 10:00 plus 1500 seconds is 10:25.
    EXPECT_EQ(FocusCountdownModel::endsAtTextFor(true, 0, now, c), "Done");
    EXPECT_EQ(FocusCountdownModel::endsAtTextFor(false, 60, now, c), "Paused");
    EXPECT_EQ(FocusCountdownModel::endsAtTextFor(true, 1500, now, c), "10:25");
    // Hours and minutes only, as each locale writes them (the plain locale's short time has
    // seconds); the end of the minute in progress counts as that minute.
    const QDateTime late(QDate(2026, 3, 4), QTime(14, 4, 53));
    // 14:04:53 plus 6 seconds is 14:04:59, which is still written as 14:04 and not rounded up to
    // 14:05.
    EXPECT_EQ(FocusCountdownModel::endsAtTextFor(true, 6, late, c), "14:04");
    EXPECT_EQ(FocusCountdownModel::endsAtTextFor(true, 6, late, QLocale(QLocale::German, QLocale::Germany)), "14:04");
    EXPECT_EQ(FocusCountdownModel::endsAtTextFor(true, 6, late, QLocale(QLocale::Finnish, QLocale::Finland)), "14.04");
    const QString us = FocusCountdownModel::endsAtTextFor(true, 6, late, QLocale(QLocale::English, QLocale::UnitedStates));
    // The character before "PM" varies between locale data, so the ends are checked apart. The
    // length rules out seconds: "2:04 PM" has 7 characters, "2:04:59 PM" has 10.
    EXPECT_TRUE(us.startsWith("2:04") && us.endsWith("PM") && us.size() <= 8) << us.toStdString();
}

TEST_F(SetupTest, CountdownEndGoesThroughTheGateOrTheDialog)
{
    struct Case
    {
        bool commitment;
        bool running;
        bool gate;
    };
    // Ending goes through the commitment gate in one case out of four, when commitment mode is on
    // and the timer runs. The other three ask in the plain dialog.
    for (const Case &c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}, Case{false, false, false}}) {
        SCOPED_TRACE(QString("commitment %1 running %2").arg(c.commitment).arg(c.running).toStdString());
        state->setIsCommitmentModeOn(c.commitment);
        state->startSession("Essay", 25, QString(), false);
        // Uses up one minute, leaving 1440 of 1500 seconds, so that the session is under way and
        // not untouched when it is ended.
        step(60);
        if (!c.running) {
            // Commitment mode is lifted for the pause and put back afterwards, which lets the
            // second case reach end() paused with the mode on.
            state->setIsCommitmentModeOn(false);
            state->toggleTimer(); // pause at once
            state->setIsPauseReasonPresented(false);
            state->confirmPause(MeboAppStateManager::NeedBreak, QString());
            state->setIsCommitmentModeOn(c.commitment);
        }
        // Stops the test if the set-up above didn't reach the state that the case describes, as
        // the checks below would then mean nothing.
        ASSERT_EQ(state->isTimerActive(), c.running);
        // Built anew for each case, so a confirmation left open by the case before can't carry
        // over.
        FocusCountdownModel countdown(state.get(), &clock);
        countdown.end();
        EXPECT_EQ(state->commitmentRequest().has_value(), c.gate);
        EXPECT_EQ(countdown.confirmingEnd(), !c.gate);
        if (!c.gate) {
            // Closing the dialog keeps the session, so end() has to be called again before
            // confirmEnd() can finish it and record it as ended early.
            countdown.setConfirmingEnd(false); // "Keep Going"
            EXPECT_TRUE(state->isGoalDefined());
            countdown.end();
            countdown.confirmEnd();
            EXPECT_FALSE(state->isGoalDefined());
            ASSERT_TRUE(state->completedSession().has_value());
            EXPECT_TRUE(state->completedSession()->endedEarly);
        }
        // The state outlives the loop's passes. An open commitment request or a finished session
        // left here would spoil the next case's checks.
        state->cancelCommitment();
        state->resetTimer();
        state->dismissCelebration();
    }
}

TEST_F(SetupTest, CountdownDoneAndBack)
{
    state->startSession("Essay", 25, QString(), false);
    FocusCountdownModel countdown(state.get(), &clock);
    EXPECT_EQ(countdown.pauseTitle(), "Pause");
    // Going back hides the countdown and lets the timer run on, whereas done() stops it and leaves
    // the full 25 × 60 = 1500 seconds.
    countdown.back();
    EXPECT_FALSE(state->isCountdownPresented());
    EXPECT_TRUE(state->isTimerActive());
    // Shown again so that the last check sees done() close it.
    state->setIsCountdownPresented(true);
    countdown.done();
    EXPECT_FALSE(state->isTimerActive());
    EXPECT_EQ(state->timerSecondsRemaining(), 1500);
    EXPECT_FALSE(state->isCountdownPresented());
}

TEST_F(SetupTest, ProtectionLines)
{
    for (bool tabs : {true, false}) {
        // With the shield off the list of closed apps is ignored, and with a list to name the tabs
        // flag makes no difference. The flag matters only for the general sentence used when the
        // list is empty.
        EXPECT_EQ(SessionProtectionModel::shieldTextFor(false, {"A"}, tabs), "Shield is off, so games and social media stay open");
        EXPECT_EQ(SessionProtectionModel::shieldTextFor(true, {"A", "B"}, tabs), QString::fromUtf8("Shield on · closed A, B"));
    }
    EXPECT_EQ(SessionProtectionModel::shieldTextFor(true, {}, true),
              "Shield on: your blocked apps and social media tabs are closed");
    EXPECT_EQ(SessionProtectionModel::shieldTextFor(true, {}, false), "Shield on: your blocked apps are closed");
    // No session has been started, so the lines are hidden, yet their text can still be read.
    SessionProtectionModel lines(state.get(), shield, focus.get(), nullptr);
    EXPECT_FALSE(lines.showsLines());
    EXPECT_TRUE(lines.showsSetupRow()); // still checking
    EXPECT_EQ(lines.focusText(), "Do Not Disturb turns on while the timer runs");
    focus->setFocusActive(true);
    EXPECT_EQ(lines.focusText(), "Do Not Disturb is on");
}

// The Do Not Disturb line of a running session: on, about to come on, or did not come on; and
// where the desktop has no switch, the row that says so instead of any promise.
TEST_F(SetupTest, ProtectionSaysWhetherDoNotDisturbCameOn)
{
    using Error = FocusModeManager::FocusModeError;
    SessionProtectionModel lines(state.get(), shield, focus.get(), nullptr);
    QSignalSpy changed(&lines, &SessionProtectionModel::changed);
    struct Case
    {
        const char *name;
        bool lacksSwitch;
        bool active;
        std::optional<Error> error;
        bool row;
        const char *text; // the line's, when no row shows
    };
    // Being on wins over a stored error: the fourth case carries a failure from the last
    // switch-off and must still say that it is on. In the last case the row replaces the line, so
    // there is no text to compare.
    const Case cases[] = {
        {"ready", false, false, std::nullopt, false, "Do Not Disturb turns on while the timer runs"},
        {"on", false, true, std::nullopt, false, "Do Not Disturb is on"},
        {"its switch failed", false, false, Error::shortcutFailed(FocusModeManager::onShortcutName, 1, "no"), false,
         "Do Not Disturb didn't turn on"},
        {"on, though the last switch off failed", false, true, Error::shortcutFailed(FocusModeManager::offShortcutName, 1, ""),
         false, "Do Not Disturb is on"},
        {"no switch here", true, false, std::nullopt, true, nullptr},
    };
    // With the set-up ready, a missing switch is the one reason left for the row to show.
    focus->setSetupStateForTest(FocusModeManager::Ready);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        changed.clear();
        focus->setLacksSwitch(c.lacksSwitch);
        focus->setFocusActive(c.active);
        focus->setLastError(c.error);
        EXPECT_EQ(lines.showsSetupRow(), c.row);
        if (c.text)
            EXPECT_EQ(lines.focusText(), c.text);
    }
    // Each of those changes reached the view.
    focus->setLastError(std::nullopt);
    // The spy was last cleared at the start of the "no switch here" case, so the count below
    // covers that case's changes and these resets, not the whole table.
    focus->setLacksSwitch(false);
    EXPECT_GE(changed.count(), 2);
}

TEST_F(SetupTest, SetupRowTexts)
{
    const QString on = FocusModeManager::onShortcutName, off = FocusModeManager::offShortcutName;
    // The first argument lists the missing shortcuts. Both missing and none named read the same; a
    // single missing one gets its own text and the "Finish Setup" button, because the other is
    // already there.
    EXPECT_EQ(FocusSetupRowModel::explanation({on, off}, true),
              "Do Not Disturb isn't set up, so notifications can still come through.");
    EXPECT_EQ(FocusSetupRowModel::explanation({}, true), "Do Not Disturb isn't set up, so notifications can still come through.");
    // The helper adds the shortcuts itself here: no text asks for a click in another program.
    EXPECT_EQ(FocusSetupRowModel::explanation({on, off}, false),
              "One click: Sarvel adds two shortcuts that turn your desktop's Do Not Disturb on and off with your sessions.");
    // With one shortcut missing the text is the same in the compact and the full form.
    for (bool compact : {true, false})
        EXPECT_EQ(FocusSetupRowModel::explanation({off}, compact),
                  QString::fromUtf8(
                      "Almost set up: “Sarvel Focus Off” is missing, so Do Not Disturb can't turn on yet. Click Finish Setup to add it again."));
    EXPECT_EQ(FocusSetupRowModel::buttonTitleFor({off}), "Finish Setup");
    EXPECT_EQ(FocusSetupRowModel::buttonTitleFor({}), "Set Up Do Not Disturb");
    EXPECT_EQ(FocusSetupRowModel::buttonTitleFor({on, off}), "Set Up Do Not Disturb");
    FocusSetupRowModel row(focus.get(), state.get());
    EXPECT_EQ(row.phase(), FocusSetupRowModel::Phase::Checking);
    EXPECT_EQ(row.text(), "");

    // The row's phase follows the manager's set-up state, each to its own.
    using S = FocusModeManager::SetupState;
    using P = FocusSetupRowModel::Phase;
    // The row starts out as Checking, so that state comes last here and is reached by a real
    // change.
    const QList<QPair<S, P>> phases{
        {S::Ready, P::Ready}, {S::WaitingForAdd, P::Waiting}, {S::NotSetUp, P::NotSetUp}, {S::Checking, P::Checking}};
    for (const auto &[setup, phase] : phases) {
        focus->setSetupStateForTest(setup);
        EXPECT_EQ(row.phase(), phase) << int(setup);
    }
    EXPECT_EQ(row.summary(), "Turns on Do Not Disturb when a focus session starts and off when it ends.");

    // A desktop with no switch: nothing to set up and nothing ready, in either form, whatever
    // the shortcuts; a set-up already under way keeps its phase.
    focus->setLacksSwitch(true);
    // Goes through the four states again, now without a switch: even Ready has to give NoSwitch,
    // and WaitingForAdd alone keeps its phase.
    for (const auto &[setup, phase] : phases) {
        focus->setSetupStateForTest(setup);
        for (bool compact : {false, true}) {
            row.setCompact(compact);
            EXPECT_EQ(row.phase(), setup == S::WaitingForAdd ? P::Waiting : P::NoSwitch) << int(setup);
            if (setup != S::WaitingForAdd)
                EXPECT_EQ(row.text(), "This desktop has no Do Not Disturb switch Sarvel can use.");
        }
    }
    // The summary must change as well, since the earlier promise to turn on Do Not Disturb can't
    // be kept here.
    EXPECT_EQ(row.summary(), "Notifications still come through during focus sessions here.");
}

TEST_F(SetupTest, MilestonesListKeyedById)
{
    MilestonesModel card(state.get());
    QAbstractItemModelTester tester(&card, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(card.subtitle(), "Steps for your session appear here when it starts. Add your own below.");
    // Text of nothing but blanks can't be added, and the refused call leaves the field as it was;
    // a successful one empties it.
    card.setNewMilestoneText("   ");
    EXPECT_FALSE(card.canAdd());
    card.addMilestone();
    EXPECT_EQ(card.newMilestoneText(), "   ");
    card.setNewMilestoneText("  Outline  ");
    card.addMilestone();
    EXPECT_EQ(card.newMilestoneText(), "");
    EXPECT_EQ(card.subtitle(), "0 of 1 done");
    // The same text is added a second time on purpose: toggling by text instead of id would mark
    // the wrong row or both.
    card.setNewMilestoneText("Outline");
    card.addMilestone();
    card.setNewMilestoneText("Draft");
    card.addMilestone();
    ASSERT_EQ(card.rowCount(), 3);
    const QString second = card.index(1).data(MilestonesModel::IdRole).toString();
    // A persistent index follows its row when the model announces single removals, but a model
    // reset would make it invalid. It moves from row 2 to row 1 below, which shows that the list
    // is updated in place.
    QPersistentModelIndex draft(card.index(2));
    card.toggle(second);
    EXPECT_TRUE(card.index(1).data(MilestonesModel::IsDoneRole).toBool());
    EXPECT_FALSE(card.index(0).data(MilestonesModel::IsDoneRole).toBool()); // same text, other row
    EXPECT_EQ(card.index(1).data(MilestonesModel::ToolTipRole).toString(), "Mark as not done");
    EXPECT_EQ(card.subtitle(), "1 of 3 done");
    // The removed row wasn't done, so the count goes from 1 of 3 to 1 of 2.
    card.remove(card.index(0).data(MilestonesModel::IdRole).toString());
    EXPECT_EQ(card.rowCount(), 2);
    EXPECT_EQ(draft.row(), 1); // rows keep their identity
    EXPECT_EQ(draft.data(MilestonesModel::TextRole).toString(), "Draft");
    EXPECT_EQ(card.subtitle(), "1 of 2 done");
}

TEST_F(SetupTest, MilestonesWhileStepsAreMade)
{
    MilestonesModel card(state.get());
    QAbstractItemModelTester tester(&card, QAbstractItemModelTester::FailureReportingMode::Fatal);
    state->startSession("Essay", 25, QString(), false);
    EXPECT_TRUE(card.isCreating());
    EXPECT_EQ(card.subtitle(), "Creating steps for this session\u2026");
    // A step added by hand while the generated ones are still being made must survive their
    // arrival.
    state->addMilestone("Mine");
    QPersistentModelIndex mine(card.index(0));
    ASSERT_FALSE(ai->pending.isEmpty());
    // Answers the open request by hand. The two new steps go in front of the user's own, which
    // moves it from row 0 to row 2 without losing its identity.
    ai->pending.last().done(QStringList{"One", "Two"});
    EXPECT_FALSE(card.isCreating());
    EXPECT_EQ(card.rowCount(), 3);
    EXPECT_EQ(mine.row(), 2);
    EXPECT_EQ(card.subtitle(), "0 of 3 done");
}

} // namespace
