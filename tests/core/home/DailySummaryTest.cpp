/*
 * Checks the daily summary, first through its static rules on given data and then through the
 * model built over a fixture's stores. Dates are fixed and the model takes the time from a
 * settable clock, so results do not depend on the day of the run. Model tests seed their data,
 * create the model, call shown() to land on today and step with move(). Focus, sessions,
 * distractions and completions are all matched to a day by its ISO date string.
 */
#include "HomeFixture.h"

#include "home/DailySummaryModel.h"
#include "home/MidnightTimer.h"

TEST(DailySummaryRules, TheWindowIsThirteenDaysBackTodayAndTomorrowAcrossDaylightSaving)
{
    // Clocks go forward in the night to 29 March 2026 in this zone.
    const QList<QDateTime> days = DailySummaryModel::window(QDateTime(QDate(2026, 4, 2), QTime(15, 0)));
    ASSERT_EQ(days.size(), 15);
    EXPECT_EQ(days[13], QDate(2026, 4, 2).startOfDay());
    EXPECT_EQ(days[14], QDate(2026, 4, 3).startOfDay());
    EXPECT_EQ(days[0], QDate(2026, 3, 20).startOfDay());
    // Days must be stepped by calendar date. Going back 13 times 24 hours from midnight on 2 April
    // would cross the clock change and land at 23:00 on 19 March.
    for (const QDateTime &d : days)
        EXPECT_EQ(d.time(), QTime(0, 0)) << d.toString(Qt::ISODate).toStdString();
}

TEST(DailySummaryRules, MinutesAreCutAndTheNotesFollowTheirOrder)
{
    FocusStats stats;
    const QDateTime day = QDate(2026, 3, 4).startOfDay();
    stats.focusSecondsByDay["2026-03-04"] = 119;
    EXPECT_EQ(DailySummaryModel::minutes(stats, day), 1);
    stats.focusSecondsByDay["2026-03-04"] = 59;
    EXPECT_EQ(DailySummaryModel::minutes(stats, day), 0);
    EXPECT_EQ(DailySummaryModel::minutes(FocusStats(), day), 0);

    // Starts as true so that the first call has to write false rather than leave the flag alone.
    bool best = true;
    // The arguments are the day's minutes, the best day's minutes and whether the day is today.
    // Zero minutes is decided first, so 0 against a best of 0 gets the empty-day note and not the
    // best-day one.
    EXPECT_EQ(DailySummaryModel::noteFor(0, 45, true, &best), "Nothing focused yet today.");
    EXPECT_FALSE(best);
    EXPECT_EQ(DailySummaryModel::noteFor(0, 0, false, &best), "No focus time this day.");
    EXPECT_EQ(DailySummaryModel::noteFor(45, 45, false, &best), "Your best day in the last two weeks.");
    EXPECT_TRUE(best);
    EXPECT_EQ(DailySummaryModel::noteFor(30, 45, true, &best), "15 min under your best day.");
    EXPECT_FALSE(best);

    EXPECT_EQ(DailySummaryModel::sessionsCaption(1), "session");
    EXPECT_EQ(DailySummaryModel::sessionsCaption(0), "sessions");
    EXPECT_EQ(DailySummaryModel::sessionsCaption(2), "sessions");
    // With no habits scheduled the value is an en dash rather than 0/0.
    EXPECT_EQ(DailySummaryModel::habitsValue(0, 0), QString(QChar(0x2013)));
    EXPECT_EQ(DailySummaryModel::habitsValue(1, 3), "1/3");
}

TEST(DailySummaryRules, TomorrowsDueAssignmentsAreBoundedByTheDayStarts)
{
    // The day includes its own start and excludes the next day's start. The entries sit on both
    // edges: one second before the start is out, and one millisecond before the end is in.
    const QDateTime tomorrow = QDate(2026, 3, 5).startOfDay();
    const QDateTime after = QDate(2026, 3, 6).startOfDay();
    const QList<CanvasAssignment> list = {
        assignment("at the start", tomorrow),
        assignment("undated", std::nullopt),
        assignment("noon", tomorrow.addSecs(12 * 3600)),
        assignment("day after", after),
        assignment("just before", after.addMSecs(-1)),
        assignment("today", tomorrow.addSecs(-1)),
    };
    const auto due = DailySummaryModel::dueOn(list, tomorrow);
    QStringList titles;
    for (const auto &a : due)
        titles.append(a.title);
    // The input order is kept, and the line below names the first title and counts the rest, so
    // three assignments read as one and 2 more.
    EXPECT_EQ(titles, (QStringList{"at the start", "noon", "just before"}));
    EXPECT_EQ(DailySummaryModel::tomorrowLineFor(due), "at the start and 2 more");
    EXPECT_EQ(DailySummaryModel::tomorrowLineFor(due.mid(0, 1)), "at the start");
    EXPECT_EQ(DailySummaryModel::tomorrowLineFor({}), "Nothing due tomorrow. A good day to get ahead.");
}

TEST(DailySummaryRules, AHabitCountsFromTheDayItWasMadeAndOnItsScheduledDays)
{
    // 2 March 2026 is a Monday, and weekdays are numbered from Monday as 1 to Sunday as 7. The
    // creation limit includes the next day's start, so a habit made at Tuesday 00:00 still counts
    // for Monday while one made at noon does not. A times-per-week habit has no fixed weekdays and
    // counts as well.
    const QDateTime monday = QDate(2026, 3, 2).startOfDay();
    const QList<Habit> habits = {
        makeHabit("made Monday night", Habit::Schedule::daily(), monday.addSecs(23 * 3600)),
        makeHabit("made at Tuesday's start", Habit::Schedule::daily(), monday.addDays(1)),
        makeHabit("made Tuesday noon", Habit::Schedule::daily(), monday.addDays(1).addSecs(12 * 3600)),
        makeHabit("Mondays", Habit::Schedule::weekdays({1}), monday.addDays(-7)),
        makeHabit("Sundays", Habit::Schedule::weekdays({7}), monday.addDays(-7)),
        makeHabit("twice a week", Habit::Schedule::timesPerWeek(2), monday.addDays(-7)),
    };
    QStringList names;
    for (const Habit &h : DailySummaryModel::scheduledOn(habits, monday))
        names.append(h.name);
    EXPECT_EQ(names, (QStringList{"made Monday night", "made at Tuesday's start", "Mondays", "twice a week"}));
}

class DailySummaryTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        // Thursday 2 April 2026, after the change to summer time.
        clock.set(QDateTime(QDate(2026, 4, 2), QTime(15, 0)));
        store = std::make_unique<ClockedHabitStore>(&clock);
        list = std::make_unique<ListedCanvas>();
    }
    void seedStats(const FocusStats &stats)
    {
        // The order matters: the account is chosen, its statistics are written to disk, and only
        // then is it activated, so the file is in place when the state turns to that account.
        standInAccount()->setUserID(QStringLiteral("acct-1"));
        writeFile(file("stats"), QJsonDocument(stats.toJson()).toJson());
        state->activateAccount(QStringLiteral("acct-1"));
    }
    std::unique_ptr<DailySummaryModel> summary()
    {
        // The model is given plain pointers to the fixture's objects, so it must not outlive them;
        // tests hold it in a local variable.
        return std::make_unique<DailySummaryModel>(state.get(), store.get(), list.get(), &clock);
    }
    std::unique_ptr<ClockedHabitStore> store;
    std::unique_ptr<ListedCanvas> list;
};

TEST_F(DailySummaryTest, TodaysCardWithBestDayTiesAndStepping)
{
    FocusStats stats;
    // 45 minutes 30 seconds is cut to 45, which makes today tie with 28 March. Both days get the
    // best-day note, and 1 April with 30 minutes is 15 under.
    stats.focusSecondsByDay["2026-04-02"] = 45 * 60 + 30;
    stats.focusSecondsByDay["2026-04-01"] = 30 * 60;
    stats.focusSecondsByDay["2026-03-28"] = 45 * 60;
    stats.sessionsByDay["2026-04-02"] = 1;
    stats.distractionsByDay["2026-04-02"] = 4;
    seedStats(stats);
    auto s = summary();
    s->shown();
    EXPECT_EQ(s->title(), "Today");
    const QVariantList figures = s->stats();
    ASSERT_EQ(figures.size(), 4);
    EXPECT_EQ(figures[0].toMap()["value"].toString(), "45");
    EXPECT_EQ(figures[1].toMap()["caption"].toString(), "session");
    EXPECT_EQ(figures[2].toMap()["value"].toString(), "4");
    EXPECT_EQ(figures[3].toMap()["value"].toString(), QString(QChar(0x2013)));
    EXPECT_EQ(s->note(), "Your best day in the last two weeks.");
    EXPECT_TRUE(s->noteIsBest());

    s->move(-1);
    EXPECT_EQ(s->title(), "Yesterday");
    EXPECT_EQ(s->note(), "15 min under your best day.");
    EXPECT_FALSE(s->noteIsBest());
    for (int i = 0; i < 4; ++i)
        s->move(-1);
    EXPECT_EQ(s->dayKey(), "2026-03-28");
    EXPECT_EQ(s->note(), "Your best day in the last two weeks.") << "ties all win";
    EXPECT_FALSE(s->title().isEmpty());
    EXPECT_FALSE(s->dateLine().isEmpty());

    // Both ends: nothing happens past them.
    for (int i = 0; i < 20; ++i)
        s->move(-1);
    // The window's first day, 13 days before 2 April. Twenty steps are more than its 15 days hold,
    // so the loop is sure to press against the end.
    EXPECT_EQ(s->dayKey(), "2026-03-20");
    EXPECT_FALSE(s->canGoBack());
    EXPECT_TRUE(s->canGoForward());
    for (int i = 0; i < 20; ++i)
        s->move(+1);
    EXPECT_TRUE(s->isTomorrow());
    EXPECT_EQ(s->title(), "Tomorrow");
    EXPECT_FALSE(s->canGoForward());

    // Coming back on screen opens on today.
    s->shown();
    EXPECT_EQ(s->title(), "Today");
}

TEST_F(DailySummaryTest, TomorrowShowsWhatLiesAhead)
{
    const QDateTime tomorrow = QDate(2026, 4, 3).startOfDay();
    list->setAssignmentsForTest({assignment("Essay", tomorrow.addSecs(9 * 3600)), assignment("Quiz", tomorrow.addSecs(10 * 3600)),
                                 assignment("Lab", tomorrow.addSecs(11 * 3600))});
    store->setHabitsForTest({makeHabit("Read", Habit::Schedule::daily(), clock.now().addDays(-3))});
    auto s = summary();
    s->shown();
    s->move(+1);
    ASSERT_TRUE(s->isTomorrow());
    // Captions follow the count: three assignments take the plural and one habit the singular.
    const QVariantList t = s->tomorrowStats();
    EXPECT_EQ(t[0].toMap()["value"].toString(), "3");
    EXPECT_EQ(t[0].toMap()["caption"].toString(), "assignments due");
    EXPECT_EQ(t[1].toMap()["value"].toString(), "1");
    EXPECT_EQ(t[1].toMap()["caption"].toString(), "habit planned");
    EXPECT_EQ(s->tomorrowLine(), "Essay and 2 more");
}

TEST_F(DailySummaryTest, HabitsDoneOverScheduledAndAQuietPastDay)
{
    Habit read = makeHabit("Read", Habit::Schedule::daily(), clock.now().addDays(-10));
    // Completions are day keys. Only this habit has one for 1 April, so the three daily habits
    // show as 1/3.
    read.completions = {"2026-04-01"};
    store->setHabitsForTest({read, makeHabit("Run", Habit::Schedule::daily(), clock.now().addDays(-10)),
                             makeHabit("Walk", Habit::Schedule::daily(), clock.now().addDays(-10))});
    FocusStats stats;
    // Less than a full minute is cut to 0, so the day reads as having no focus time.
    stats.focusSecondsByDay["2026-04-01"] = 59;
    seedStats(stats);
    auto s = summary();
    s->shown();
    s->move(-1);
    EXPECT_EQ(s->stats()[3].toMap()["value"].toString(), "1/3");
    EXPECT_EQ(s->note(), "No focus time this day.");
    s->move(+1);
    EXPECT_EQ(s->note(), "Nothing focused yet today.");
}

TEST_F(DailySummaryTest, AtMidnightTheSelectedDayKeepsItsDateAndTheTitlesMoveOn)
{
    // One second short of midnight, which is why the timer is expected to wait 1000 ms.
    clock.set(QDateTime(QDate(2026, 4, 2), QTime(23, 59, 59)));
    auto s = summary();
    s->shown();
    QSignalSpy changed(s.get(), &DailySummaryModel::changed);
    EXPECT_EQ(s->midnight()->interval(), 1000);
    clock.set(QDateTime(QDate(2026, 4, 3), QTime(0, 0, 1)));
    // Fired by hand after the clock is moved, so the test does not wait for real time to pass.
    s->midnight()->fire();
    EXPECT_EQ(changed.count(), 1);
    // The selection is held by date and not by position: 2 April was at index 13 of the window and
    // sits at index 12 once the window moves on a day.
    EXPECT_EQ(s->dayKey(), "2026-04-02");
    EXPECT_EQ(s->title(), "Yesterday");
    EXPECT_TRUE(s->canGoForward());
}
