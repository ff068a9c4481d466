#include "HomeFixture.h"

#include "design/SquircleTokens.h"
#include "home/DashboardModel.h"
#include "home/MidnightTimer.h"

#include <QJsonDocument>

namespace {
QList<MeboMilestone> milestones(int done, int total)
{
    QList<MeboMilestone> list;
    for (int i = 0; i < total; ++i) {
        MeboMilestone m;
        m.text = QString::number(i);
        m.isDone = i < done;
        list.append(m);
    }
    return list;
}
} // namespace

TEST(DashboardFigures, MilestoneEfficiencyIsCutNotRounded)
{
    EXPECT_EQ(DashboardModel::efficiency({}), 0);
    EXPECT_EQ(DashboardModel::efficiency(milestones(1, 3)), 33);
    EXPECT_EQ(DashboardModel::efficiency(milestones(2, 3)), 66);
    EXPECT_EQ(DashboardModel::efficiency(milestones(3, 3)), 100);
    EXPECT_EQ(DashboardModel::efficiency(milestones(0, 3)), 0);
}

TEST(DashboardFigures, BarsFillAtFourHoursAndNeverDropBelowFourPoints)
{
    const double chart = 220; // a bar area of 200
    EXPECT_DOUBLE_EQ(DashboardModel::barHeight(0, chart), 4);
    EXPECT_DOUBLE_EQ(DashboardModel::barHeight(2 * 3600, chart), 100);
    EXPECT_DOUBLE_EQ(DashboardModel::barHeight(5 * 3600, chart), 200);
    EXPECT_DOUBLE_EQ(DashboardModel::barHeight(60, chart), 4);
    for (double small : {20.0, 10.0, 0.0, -5.0})
        EXPECT_DOUBLE_EQ(DashboardModel::barHeight(5 * 3600, small), 4) << small;
    EXPECT_EQ(DashboardModel::barFill(3, 3, 0), DashboardModel::BarFill::Accent) << "today even with no focus time";
    EXPECT_EQ(DashboardModel::barFill(2, 3, 1), DashboardModel::BarFill::Half);
    EXPECT_EQ(DashboardModel::barFill(2, 3, 0), DashboardModel::BarFill::Empty);
}

TEST(DashboardFigures, TodaysColumnRunsMondayToSunday)
{
    EXPECT_EQ(DashboardModel::todayColumn(QDate(2026, 3, 2)), 0); // Monday
    EXPECT_EQ(DashboardModel::todayColumn(QDate(2026, 3, 4)), 2);
    EXPECT_EQ(DashboardModel::todayColumn(QDate(2026, 3, 8)), 6); // Sunday
}

TEST(DashboardFigures, OrbColoursAreTheAccentDarkenedDarkestFirst)
{
    const QString colors = DashboardModel::orbColorsFor("dashboard");
    const QJsonDocument doc = QJsonDocument::fromJson(colors.toUtf8());
    ASSERT_TRUE(doc.isArray());
    ASSERT_EQ(doc.array().size(), 3);
    EXPECT_FALSE(colors.contains(' '));
    EXPECT_EQ(doc.array().at(0).toString(), SquircleTokens::restrainedRose.darkened(0.55).hexRGB());
    EXPECT_EQ(doc.array().at(2).toString(), SquircleTokens::restrainedRose.darkened(0.15).hexRGB());
    EXPECT_EQ(DashboardModel::orbColorsFor("new"), colors);
    EXPECT_EQ(DashboardModel::orbColorsFor("admin"), DashboardModel::orbColorsFor("focus")) << "the default accent";
}

TEST(DashboardFigures, AnnotationsStandAtTheirFractionsOfTheStage)
{
    const auto rows = DashboardAnnotationsModel::rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1].label, "Habits");
    const QPointF habits = DashboardAnnotationsModel::center(rows[1].anchor, QSizeF(880, 460));
    EXPECT_NEAR(habits.x(), 651.2, 1e-9);
    EXPECT_NEAR(habits.y(), 128.8, 1e-9);
    EXPECT_NEAR(DashboardAnnotationsModel::center(rows[0].anchor, QSizeF(880, 460)).y(), 64.4, 1e-9);
    EXPECT_NE(rows[0].id, DashboardAnnotationsModel::rows()[0].id) << "each page makes new rows";
    DashboardAnnotationsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 4);
}

TEST(DashboardFigures, EachBoxOpensTheCardOfItsKind)
{
    // The card picks its figures by this key, never by the shown title.
    DashboardAnnotationsModel model;
    using M = DashboardAnnotationsModel::Metric;
    const struct
    {
        M kind;
        const char *label;
    } cases[] = {{M::Focus, "Focus"}, {M::Habits, "Habits"}, {M::Sessions, "Sessions"}, {M::Momentum, "Momentum"}};
    ASSERT_EQ(model.rowCount(), int(std::size(cases)));
    for (int r = 0; r < model.rowCount(); ++r) {
        const QModelIndex i = model.index(r);
        EXPECT_EQ(i.data(DashboardAnnotationsModel::KindRole).toInt(), int(cases[r].kind));
        EXPECT_EQ(i.data(DashboardAnnotationsModel::LabelRole).toString(), cases[r].label);
        EXPECT_EQ(model.labelFor(cases[r].kind), cases[r].label);
    }
    EXPECT_EQ(model.labelFor(M::Empty), "") << "no box is open";
    EXPECT_EQ(model.roleNames().value(DashboardAnnotationsModel::KindRole), "kind");
}

TEST(DashboardFigures, TextsOfTheGreetingAndTheCards)
{
    EXPECT_EQ(DashboardModel::nameTextFor(""), "today?");
    EXPECT_EQ(DashboardModel::nameTextFor("Maya"), "Maya?");
    EXPECT_EQ(DashboardModel::storageTextFor(true), "Saved on this computer");
    EXPECT_EQ(DashboardModel::storageTextFor(false), "Synced to your account");
    EXPECT_EQ(DashboardModel::habitsSummaryFor(0, 0), "0 habits tracked \u2022 top streak 0 days");
    EXPECT_TRUE(DashboardModel::momentumExplanationFor(false).startsWith("Start a focus session"));
    EXPECT_TRUE(DashboardModel::momentumExplanationFor(true).startsWith("Today's focus time"));
}

class DashboardTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        store = std::make_unique<ClockedHabitStore>(&clock);
    }
    std::unique_ptr<DashboardModel> dashboard()
    {
        return std::make_unique<DashboardModel>(state.get(), store.get(), auth.get(), &clock);
    }
    std::unique_ptr<ClockedHabitStore> store;
};

TEST_F(DashboardTest, HabitFiguresAreKeptUntilHabitsOrTheDayChangeNotPerTick)
{
    // Wednesday 4 March 2026, 10:00.
    Habit daily = makeHabit("Read", Habit::Schedule::daily(), clock.now().addDays(-30));
    daily.completions = {"2026-03-02", "2026-03-03", "2026-03-04"};
    store->setHabitsForTest({daily, makeHabit("Run", Habit::Schedule::weekdays({7}), clock.now().addDays(-30))});
    auto d = dashboard();
    EXPECT_EQ(d->topStreak(), 3);
    EXPECT_EQ(d->habitsSummary(), "2 habits tracked \u2022 top streak 3 days");
    const int before = d->habitRecomputeCount();
    startRunning();
    for (int i = 0; i < 30; ++i)
        step(1);
    EXPECT_EQ(d->habitRecomputeCount(), before) << "the session clock's ticks do not walk the habits";
    store->setHabitsForTest({});
    EXPECT_EQ(d->topStreak(), 0);
    EXPECT_EQ(d->habitsSummary(), "0 habits tracked \u2022 top streak 0 days");
    EXPECT_EQ(d->weekRatePercent(), 0);
    d->midnight()->fire();
    EXPECT_EQ(d->habitRecomputeCount(), before + 2);
}

TEST_F(DashboardTest, SessionsAndMomentumFollowTheState)
{
    auto d = dashboard();
    EXPECT_EQ(d->momentumLabel(), "No activity yet");
    EXPECT_EQ(d->momentumValue(), 0);
    EXPECT_TRUE(d->momentumExplanation().startsWith("Start a focus session"));
    state->addMilestone("Outline");
    EXPECT_EQ(d->momentumLabel(), "0% Not started");
    EXPECT_TRUE(d->momentumExplanation().startsWith("Today's focus time"));
    QSignalSpy sessions(d.get(), &DashboardModel::sessionsChanged);
    for (int i = 0; i < 7; ++i) {
        startRunning();
        state->resetTimer();
    }
    EXPECT_EQ(d->sessionsToday(), 7);
    EXPECT_EQ(d->sessionsProgress(), 5);
    EXPECT_GE(sessions.count(), 1);
}

TEST_F(DashboardTest, PlayKeyIsTheSignedInAccountOrLocal)
{
    auto d = dashboard();
    EXPECT_EQ(d->playKey(), "local");
    auth->signIn("maya@school.edu", std::nullopt);
    EXPECT_EQ(d->playKey(), "u");
}

TEST(MidnightTimer, AimsAtTheNextLocalMidnight)
{
    EXPECT_EQ(MidnightTimer::msecsToNextMidnight(QDateTime(QDate(2026, 3, 4), QTime(23, 59, 59))), 1000);
    EXPECT_EQ(MidnightTimer::msecsToNextMidnight(QDateTime(QDate(2026, 3, 4), QTime(0, 0))), 24 * 3600 * 1000);
    ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(23, 0)));
    MidnightTimer t(&clock);
    t.start();
    EXPECT_TRUE(t.isActive());
    EXPECT_EQ(t.interval(), 3600 * 1000);
    QSignalSpy passed(&t, &MidnightTimer::passed);
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(0, 0, 1)));
    t.fire();
    EXPECT_EQ(passed.count(), 1);
    EXPECT_EQ(t.interval(), 24 * 3600 * 1000 - 1000) << "armed again for the next day";
}
