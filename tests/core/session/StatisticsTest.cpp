/*
 * Checks the figures the session state keeps per calendar day, such as focus seconds and
 * distractions, and the readiness score worked out from them. StatisticsTest starts with an
 * account already active, moves time with the fixture's clock and step, and compares the state's
 * numbers with the stats file on disk. MomentumTest leaves activation to its helper, because the
 * stats file has to be in place before the account is loaded. Unless a case sets the clock, the
 * day is Wednesday 2026-03-04.
 */
#include "SessionFixture.h"

class StatisticsTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        standInAccount()->setUserID(QString("acct-1"));
        state->activateAccount("acct-1");
    }
};

TEST_F(StatisticsTest, EmptyStatistics)
{
    // An account without history still gets a full week of seven zeros, so a reader can index by
    // weekday without checking the size.
    EXPECT_EQ(state->totalFocusSecondsToday(), 0);
    EXPECT_EQ(state->sessionsStartedToday(), 0);
    EXPECT_EQ(state->focusSecondsThisWeek(), QList<qint64>(7, 0));
    EXPECT_EQ(state->distractionAttemptsByDay(), QList<qint64>(7, 0));
    EXPECT_EQ(state->distractionAttemptsThisWeek(), 0);
    EXPECT_FALSE(state->mostUsedApp());
}

TEST_F(StatisticsTest, WeekStartsOnMonday)
{
    // 2026-03-08 is a Sunday, 2026-03-09 a Monday.
    clock.set(QDateTime(QDate(2026, 3, 8), QTime(23, 30)));
    EXPECT_EQ(state->weekKeys().first(), "2026-03-02");
    EXPECT_EQ(state->weekKeys().last(), "2026-03-08");
    clock.set(QDateTime(QDate(2026, 3, 9), QTime(0, 10)));
    EXPECT_EQ(state->weekKeys().first(), "2026-03-09");
    EXPECT_EQ(state->weekKeys().size(), 7);
}

TEST_F(StatisticsTest, PruningKeepsThe366thDayAndDropsThe367th)
{
    const QDate today = clock.now().date();
    FocusStats s;
    for (int back : {0, 365, 366, 367, 800}) {
        const QString key = today.addDays(-back).toString("yyyy-MM-dd");
        // Adding 1 keeps today's entry above zero (0 days back stores 1) and gives each day its
        // own number.
        s.focusSecondsByDay[key] = back + 1;
        s.sessionsByDay[key] = 1;
        s.distractionsByDay[key] = 1;
    }
    // These tables carry no date, so pruning by day has to leave them whole.
    s.appUsageCounts["Old app"] = 3;
    s.pauseReasons = FocusStats::Table{{"Other", 2}};
    s.otherPauseNotes = QStringList{"long ago"};
    writeFile(file("stats"), QJsonDocument(s.toJson()).toJson());
    // The file was written past the running state, so the account is left and activated again to
    // load it.
    state->deactivateAccount();
    state->activateAccount("acct-1");
    state->saveStats();
    const QStringList kept = state->stats().focusSecondsByDay.keys();
    // The keys are ISO dates in sorted order, so the oldest kept day comes first. Days 367 and 800
    // are gone.
    EXPECT_EQ(kept,
              (QStringList{today.addDays(-366).toString("yyyy-MM-dd"), today.addDays(-365).toString("yyyy-MM-dd"),
                           today.toString("yyyy-MM-dd")}));
    EXPECT_EQ(state->stats().sessionsByDay.size(), 3);
    EXPECT_EQ(state->stats().distractionsByDay.size(), 3);
    EXPECT_EQ(state->stats().appUsageCounts.value("Old app"), 3);
    EXPECT_EQ(state->stats().otherPauseNotes, QStringList{"long ago"});
    EXPECT_EQ(readJson(file("stats")).object().value("focusSecondsByDay").toObject().size(), 3);
}

TEST_F(StatisticsTest, DistractionsOfNothingChangeNothing)
{
    // With the file removed first, finding none afterwards shows that 0 and -3 did not even cause
    // a save.
    QFile::remove(file("stats"));
    for (qint64 n : {0, -3})
        state->recordDistractions(n);
    EXPECT_EQ(state->distractionAttemptsThisWeek(), 0);
    EXPECT_FALSE(QFile::exists(file("stats")));
    state->recordDistractions(4);
    EXPECT_EQ(state->distractionAttemptsByDay()[2], 4); // a Wednesday
    EXPECT_EQ(readJson(file("stats")).object().value("distractionsByDay").toObject().value("2026-03-04").toInteger(), 4);
}

TEST_F(StatisticsTest, TicksSaveAtMostEveryThirtySeconds)
{
    startRunning();
    step(1); // the first tick saves: the last save is in the distant past... or at start
    const auto focusOnDisk = [&] {
        return readJson(file("stats")).object().value("focusSecondsByDay").toObject().value("2026-03-04").toInteger();
    };
    const qint64 first = focusOnDisk();
    step(10);
    EXPECT_EQ(focusOnDisk(), first);
    // 11 seconds are counted so far. This step makes 36 and comes 35 seconds after the last save,
    // so the whole sum reaches the disk, not just the new part.
    step(25);
    EXPECT_EQ(focusOnDisk(), 36);
    EXPECT_EQ(state->totalFocusSecondsToday(), 36);
}

TEST_F(StatisticsTest, FocusSecondsGoToTheDayOfTheTick)
{
    clock.set(QDateTime(QDate(2026, 3, 4), QTime(23, 59, 50)));
    startRunning();
    step(5);
    // The clock goes from 23:59:55 to 00:00:05, and all 10 seconds count for the 5th: a tick is
    // not divided at midnight.
    step(10);
    EXPECT_EQ(state->stats().focusSecondsByDay.value("2026-03-04"), 5);
    EXPECT_EQ(state->stats().focusSecondsByDay.value("2026-03-05"), 10);
}

TEST_F(StatisticsTest, TheClockAnnouncesOnlyWhatChanged)
{
    startRunning();
    step(1); // saves, so the next save is 30 seconds away
    using S = MeboAppStateManager;
    // The spies are attached after the first save, so its announcement is not counted below.
    QSignalSpy stats(state.get(), &S::statsChanged), today(state.get(), &S::todayFiguresChanged),
        focusWeek(state.get(), &S::focusWeekChanged), distractionWeek(state.get(), &S::distractionWeekChanged),
        app(state.get(), &S::mostUsedAppChanged), readiness(state.get(), &S::readinessChanged),
        distractions(state.get(), &S::sessionDistractionsChanged);
    // Twenty steps of one second, not one step of twenty: each step is one tick, and the counts
    // below are per tick.
    for (int i = 0; i < 20; ++i)
        step(1);
    EXPECT_EQ(today.count(), 20);
    EXPECT_EQ(focusWeek.count(), 20);
    EXPECT_EQ(stats.count(), 0) << "the whole table is announced when it is saved, not each second";
    EXPECT_EQ(distractionWeek.count() + app.count() + distractions.count(), 0);
    EXPECT_LE(readiness.count(), 1) << "the score moves by one point per 36 seconds";

    step(10); // 30 seconds since the last save
    EXPECT_EQ(stats.count(), 1);
    // 1 + 20 + 10 seconds.
    EXPECT_EQ(state->stats().focusSecondsByDay.value("2026-03-04"), 31);

    state->recordDistractions(2);
    EXPECT_EQ(distractions.count(), 1);
    EXPECT_EQ(distractionWeek.count(), 1);
    // Recording distractions announces the table at once, without waiting for the 30 seconds of
    // the ticks.
    EXPECT_EQ(stats.count(), 2);
    EXPECT_EQ(app.count(), 0);
}

class MomentumTest : public SessionTest
{
protected:
    void focusToday(qint64 seconds)
    {
        FocusStats s;
        s.focusSecondsByDay[clock.now().date().toString("yyyy-MM-dd")] = seconds;
        standInAccount()->setUserID(QString("m"));
        // Activation reads this file, so it must be written first.
        writeFile(file("stats", "m"), QJsonDocument(s.toJson()).toJson());
        state->activateAccount("m");
    }
    void steps(int done, int total)
    {
        for (int i = 0; i < total; ++i)
            state->addMilestone(QString("s%1").arg(i));
        // The index goes into the list as it stands after the previous toggle. This relies on a
        // toggle leaving the order alone, and on done being no larger than total.
        for (int i = 0; i < done; ++i)
            state->toggleMilestone(state->milestoneList()[i].id);
    }
    Habit habit(Habit::Schedule::Kind kind, QList<int> days, bool doneToday, bool archived = false)
    {
        // The completion is stamped with the clock's day at the time of the call, so a case that
        // sets the clock must do it before building its habits.
        Habit h;
        h.schedule.kind = kind;
        h.schedule.days = days;
        h.archived = archived;
        if (doneToday)
            h.completions.insert(clock.now().date().toString("yyyy-MM-dd"));
        return h;
    }
};

TEST_F(MomentumTest, NothingAppliesGivesNoScore)
{
    EXPECT_FALSE(state->computedReadinessScore());
    EXPECT_EQ(state->readinessStateLabel(), "No activity yet");
}

TEST_F(MomentumTest, Table)
{
    struct Case
    {
        qint64 focus;
        int done;
        int total;
        int habitsDone;
        int habitsDue;
        QString label;
    };
    // The score is the mean of the parts that apply, where 3600 focus seconds or more are 100.
    // Half an hour (50) with 3 of 4 milestones (75) gives 62.5, shown as 63; with 1 of 2 habits
    // (50) added it is 175 / 3, shown as 58.
    const Case cases[] = {
        {1800, 0, 0, 0, 0, "50% Building"}, {5400, 0, 0, 0, 0, "100% Strong"},  {0, 0, 3, 0, 0, "0% Not started"},
        {1800, 3, 4, 0, 0, "63% Building"}, {1800, 3, 4, 1, 2, "58% Building"}, {360, 0, 0, 0, 0, "10% Getting started"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        // Each row needs a fresh state, or milestones and focus of the row before would count too.
        // The pair leaves the fixture set up, as the framework's own TearDown expects.
        TearDown();
        SetUp();
        if (c.focus)
            focusToday(c.focus);
        steps(c.done, c.total);
        QList<Habit> hs;
        for (int i = 0; i < c.habitsDue; ++i)
            hs.append(habit(Habit::Schedule::Daily, {}, i < c.habitsDone));
        habits->setHabits(hs);
        EXPECT_EQ(state->readinessStateLabel(), c.label);
    }
}

TEST_F(MomentumTest, OnlyHabitsDueTodayAndNotArchivedCount)
{
    // 2026-03-02 is a Monday, 2026-03-03 a Tuesday.
    clock.set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    // Weekday 1 is Monday. The first habit is due and done, 1 of 1; the archived daily one would
    // pull the score to 50 if it counted.
    habits->setHabits({habit(Habit::Schedule::Weekdays, {1, 3}, true), habit(Habit::Schedule::Daily, {}, false, true)});
    EXPECT_EQ(state->computedReadinessScore(), 100);
    clock.set(QDateTime(QDate(2026, 3, 3), QTime(9, 0)));
    // On Tuesday neither habit counts, so there is no score at all rather than 0.
    EXPECT_FALSE(state->computedReadinessScore());
}
