/*
 * Tests the model of the simple home page: its focus card, the next assignment due and the row of
 * habit chips. The fixture's clock, the habit store and the assignment list are filled by the
 * test, and the model built from them reads its texts and flags from there and from the shared
 * session state. Actions go the other way: a call on the model or a chip changes the state or the
 * store, and the test reads the effect back. Moving the clock changes which habits belong to the
 * day.
 */
#include "HomeFixture.h"

#include "design/MotionPreference.h"
#include "home/SimpleHomeModel.h"

TEST(SimpleHome, TheNextAssignmentSkipsPastAndDueNowAndKeepsListOrder)
{
    const QDateTime now(QDate(2026, 3, 4), QTime(10, 0));
    struct Case
    {
        const char *what;
        QList<CanvasAssignment> list;
        std::optional<int> next;
    };
    // A due time has to lie strictly after now, so one second later counts and now itself does
    // not. The result is an index into the list: "late" at 0 wins over the earlier "soon", and an
    // undated entry wins once those before it are past.
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"all past", {assignment("a", now.addDays(-1)), assignment("b", now.addSecs(-1))}, std::nullopt},
        {"due exactly now is skipped", {assignment("a", now), assignment("b", now.addSecs(1))}, 1},
        {"undated counts when reached",
         {assignment("a", now.addDays(-1)), assignment("u", std::nullopt), assignment("c", now.addDays(1))},
         1},
        {"list order, not the earliest", {assignment("late", now.addDays(5)), assignment("soon", now.addDays(1))}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SimpleHomeModel::nextAssignmentIndex(c.list, now), c.next) << c.what;
}

class SimpleHomeTest : public HomeTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before the objects here are built on its clock and
        // preferences.
        HomeTest::SetUp();
        store = std::make_unique<ClockedHabitStore>(&clock);
        list = std::make_unique<ListedCanvas>();
        motion = std::make_unique<MotionPreference>(prefs());
    }
    // The model gets plain pointers to objects the fixture owns. A test keeps it in a local, so it
    // is gone before they are.
    std::unique_ptr<SimpleHomeModel> home()
    {
        return std::make_unique<SimpleHomeModel>(state.get(), store.get(), list.get(), motion.get(), &clock);
    }
    std::unique_ptr<ClockedHabitStore> store;
    std::unique_ptr<ListedCanvas> list;
    std::unique_ptr<MotionPreference> motion;
};

TEST_F(SimpleHomeTest, TheCardSwitchesBetweenIdleAndRunning)
{
    list->setAssignmentsForTest({assignment("Lab report", clock.now().addDays(1))});
    auto h = home();
    EXPECT_EQ(h->eyebrow(), "READY WHEN YOU ARE");
    EXPECT_EQ(h->title(), "Pick one thing. Sarvel closes the distractions.");
    EXPECT_EQ(h->mainButton(), "Start Focus");
    EXPECT_TRUE(h->showsNextDue());
    EXPECT_EQ(h->nextTitle(), "Lab report");
    EXPECT_FALSE(h->nextDueText().isEmpty());
    EXPECT_EQ(h->startOnThisTip(), "Starts a 25-minute session on Lab report");

    h->mainAction();
    EXPECT_TRUE(state->isSessionSetupPresented());
    // Cleared by hand, so that the check further down shows the running card's button does not
    // open the set-up again.
    state->setIsSessionSetupPresented(false);

    state->startSession(QString(), 25, QString(), false);
    EXPECT_EQ(h->eyebrow(), "SESSION RUNNING");
    EXPECT_EQ(h->title(), "Stay with it.");
    EXPECT_EQ(h->mainButton(), "Open Session");
    EXPECT_FALSE(h->showsNextDue()) << "hidden while a session runs";
    // Moves away from the focus page first, otherwise the jump back to it would prove nothing.
    state->setSelectedTab("calendar");
    h->mainAction();
    EXPECT_EQ(state->selectedTab(), "focus");
    EXPECT_FALSE(state->isSessionSetupPresented());
    state->resetTimer();
    EXPECT_TRUE(h->showsNextDue());
}

TEST_F(SimpleHomeTest, AnUndatedAssignmentShowsNoDate)
{
    list->setAssignmentsForTest({assignment("Reading", std::nullopt)});
    auto h = home();
    // The entry still counts as next; the missing date empties its text and does not hide the row.
    EXPECT_TRUE(h->showsNextDue());
    EXPECT_TRUE(h->nextDueText().isEmpty());
}

TEST_F(SimpleHomeTest, StartOnThisPlaysTheIntroUnlessMotionIsReduced)
{
    list->setAssignmentsForTest({assignment("Essay", clock.now().addDays(1))});
    auto h = home();
    h->startOnNext();
    EXPECT_EQ(state->focusGoal(), "Essay");
    EXPECT_EQ(state->timerTotalSeconds(), 25 * 60);
    EXPECT_TRUE(state->isSessionIntroPlaying());
    EXPECT_FALSE(state->isSessionSetupPresented());

    // Ends the first session and its intro, so the flags read after the second start come from
    // that start.
    state->finishSessionIntro(false);
    state->resetTimer();
    // With reduced motion the intro is skipped, and the timer and the countdown are up as soon as
    // the start returns.
    motion->setReduceMotionOverride("on");
    h->startOnNext();
    EXPECT_FALSE(state->isSessionIntroPlaying());
    EXPECT_TRUE(state->isTimerActive());
    EXPECT_TRUE(state->isCountdownPresented());
}

TEST_F(SimpleHomeTest, ChipsListTodaysHabitsAndTickThem)
{
    // Sunday 8 March 2026.
    clock.set(QDateTime(QDate(2026, 3, 8), QTime(9, 0)));
    const QDateTime made = clock.now().addDays(-10);
    // Weekdays run from 1 for Monday to 7 for Sunday. On this Sunday Read, Long run and Swim are
    // listed, three chips, and Gym is left out; a times-per-week habit is not tied to a day.
    store->setHabitsForTest({
        makeHabit("Read", Habit::Schedule::daily(), made),
        makeHabit("Long run", Habit::Schedule::weekdays({7}), made),
        makeHabit("Gym", Habit::Schedule::weekdays({1}), made),
        makeHabit("Swim", Habit::Schedule::timesPerWeek(2), made),
    });
    auto h = home();
    auto *chips = qobject_cast<HabitChipsModel *>(h->chips());
    QAbstractItemModelTester tester(chips, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(chips->rowCount(), 3);
    EXPECT_EQ(chips->data(chips->index(1), HabitChipsModel::NameRole).toString(), "Long run");
    EXPECT_EQ(chips->data(chips->index(0), HabitChipsModel::ToolTipRole).toString(), "Mark as done today");
    // Until it is ticked a chip shows the habit's symbol; ticking swaps in the checkmark, and a
    // second toggle takes the tick away.
    EXPECT_EQ(chips->data(chips->index(0), HabitChipsModel::SymbolRole).toString(), "book.fill");

    chips->toggle(0);
    EXPECT_TRUE(chips->data(chips->index(0), HabitChipsModel::IsDoneRole).toBool());
    EXPECT_EQ(chips->data(chips->index(0), HabitChipsModel::SymbolRole).toString(), "checkmark.circle.fill");
    EXPECT_EQ(chips->data(chips->index(0), HabitChipsModel::AccessibleValueRole).toString(), "Done today");
    EXPECT_EQ(chips->data(chips->index(0), HabitChipsModel::ToolTipRole).toString(), "Mark as not done today");
    chips->toggle(0);
    EXPECT_FALSE(chips->data(chips->index(0), HabitChipsModel::IsDoneRole).toBool());

    // On Monday the Sunday habit leaves and the Monday one comes.
    clock.set(QDateTime(QDate(2026, 3, 9), QTime(9, 0)));
    // The chips are asked to work out the day's habits again after the clock has moved.
    chips->refresh();
    QStringList names;
    for (int i = 0; i < chips->rowCount(); ++i)
        names.append(chips->data(chips->index(i), HabitChipsModel::NameRole).toString());
    EXPECT_EQ(names, (QStringList{"Read", "Gym", "Swim"}));
}

TEST_F(SimpleHomeTest, TheHabitRowNeedsActiveHabitsNotTodaysOnes)
{
    auto h = home();
    EXPECT_FALSE(h->showsHabitRow());
    clock.set(QDateTime(QDate(2026, 3, 9), QTime(9, 0))); // a Monday
    // A habit for Sundays only, seen on a Monday: the row appears because the habit is active,
    // while its list of chips is empty.
    store->setHabitsForTest({makeHabit("Long run", Habit::Schedule::weekdays({7}), clock.now().addDays(-3))});
    EXPECT_TRUE(h->showsHabitRow());
    EXPECT_EQ(qobject_cast<HabitChipsModel *>(h->chips())->rowCount(), 0);
    h->openHabitTracker();
    // The habit tracker's page goes by the tab name analytics.
    EXPECT_EQ(state->selectedTab(), "analytics");
}
