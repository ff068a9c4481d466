/*
 * Tests the week graph's list models: the values they give under named roles and the signals they
 * send when something changes. Events, assignments, the current time and the column width go in
 * through setters, and the layout comes out as one list of days, one of hours and three lists for
 * each day. The tests check positions against the configured sizes, then use signal spies to show
 * that a change reaches just the lists it concerns. Model testers watch the lists for broken row
 * or signal rules while this happens.
 */
#include "TestEnvironment.h"

#include "calendar/WeekGraphModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <ctime>
#include <memory>

namespace {

// Runs in a zone that changes its clocks (8 March 2026), in US English.
class WeekGraphModelTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        // The zone takes effect through tzset(), and both it and the locale are set before the
        // model is built, because times and labels depend on them.
        qputenv("TZ", "America/New_York");
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // As the checks below show, an hour is 52 high, the graph runs from 7 to 17 o'clock, the
        // label column is 46 wide and a flag takes 40 at the bottom edge.
        week = std::make_unique<WeekGraphModel>(WeekGraph::Config{52, 7, 17, 46, 40}, true);
        week->setNow(at(16, 10));
        week->setColumnWidth(104);
        testers.push_back(std::make_unique<QAbstractItemModelTester>(week->days()));
        testers.push_back(std::make_unique<QAbstractItemModelTester>(week->hours()));
    }
    void TearDown() override
    {
        // The testers watch lists that belong to the model, so they go first. The zone and locale
        // are then put back so that later tests do not inherit them.
        testers.clear();
        week.reset();
        qunsetenv("TZ");
        tzset();
        QLocale::setDefault(QLocale::c());
        SarvelTest::TearDown();
    }

    // The lists of every day get a tester of their own, once they exist.
    void testDayLists()
    {
        for (int d = 0; d < week->days()->count(); ++d)
            for (WeekGraphList *list : {week->allDay(d), week->tiles(d), week->flags(d)})
                testers.push_back(std::make_unique<QAbstractItemModelTester>(list));
    }

    static QDateTime at(int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 3, day), QTime(hour, minute)); }
    static AppleCalendarEvent event(const QString &id, const QDateTime &start, const QDateTime &end, bool allDay = false)
    {
        AppleCalendarEvent e;
        e.id = id;
        e.title = QStringLiteral("Title ") + id;
        e.start = start;
        e.end = end;
        e.isAllDay = allDay;
        e.calendarTitle = "Home";
        e.color = "#3366ff";
        return e;
    }
    static CanvasAssignment assignment(const QString &id, const QDateTime &due)
    {
        CanvasAssignment a;
        a.id = id;
        a.title = QStringLiteral("Essay ") + id;
        a.courseName = "English";
        a.dueDate = due;
        return a;
    }
    // Reads one role from all rows as text, so a test can compare contents and order in a single
    // check.
    static QStringList column(const WeekGraphList *list, const QByteArray &role)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->value(i, role).toString();
        return out;
    }

    std::unique_ptr<WeekGraphModel> week;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

TEST_F(WeekGraphModelTest, ListsCarryTheLayoutUnderNamedRoles)
{
    // A and B overlap and must share the column. The trip ends at midnight on the 19th, which is
    // not part of it, so it shows on the 17th and 18th but not on the 19th.
    week->setEvents({event("A", at(16, 9), at(16, 11)), event("B", at(16, 9, 30), at(16, 10)),
                     event("trip", at(17, 0), at(19, 0), true), event("late", at(17, 22), at(17, 23))});
    week->setAssignments({assignment("1", at(16, 23, 59)), assignment("2", at(18, 12))});
    testDayLists();

    const WeekGraphList *days = week->days();
    ASSERT_EQ(days->count(), 7);
    EXPECT_EQ(column(days, "weekday"), (QStringList{"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"}));
    EXPECT_EQ(column(days, "dayNumber"), (QStringList{"16", "17", "18", "19", "20", "21", "22"}));
    EXPECT_TRUE(days->value(0, "isToday").toBool());
    EXPECT_FALSE(days->value(1, "isToday").toBool());
    // 10:00 is three hours below the 7:00 top edge; -1 stands for no line on that day.
    EXPECT_DOUBLE_EQ(days->value(0, "nowLineY").toDouble(), 3 * 52.0);
    EXPECT_DOUBLE_EQ(days->value(1, "nowLineY").toDouble(), -1.0);
    // A day's own lists are reached through its row.
    EXPECT_EQ(days->value(0, "tiles").value<QObject *>(), week->tiles(0));
    EXPECT_EQ(days->value(2, "flags").value<QObject *>(), week->flags(2));

    EXPECT_EQ(week->hours()->count(), 10);
    // Some locale data puts a narrow no-break space before AM, so it is replaced before comparing.
    EXPECT_EQ(week->hours()->value(0, "label").toString().replace(QChar(0x202F), ' '), "7 AM");

    const WeekGraphList *monday = week->tiles(0);
    ASSERT_EQ(monday->count(), 2);
    EXPECT_EQ(column(monday, "eventID"), (QStringList{"A", "B"}));
    EXPECT_DOUBLE_EQ(monday->value(1, "x").toDouble(), 2 + 50.0); // lane 1 of 2 in (104 − 4)
    // Of the 104 column, 100 is left for two lanes of 50, and a gap of 2 makes the tile 48 wide.
    EXPECT_DOUBLE_EQ(monday->value(1, "width").toDouble(), 48.0);
    // 9:30 is two and a half hours after the first hour, plus an inset of 1.
    EXPECT_DOUBLE_EQ(monday->value(1, "y").toDouble(), 1 + 2.5 * 52);
    EXPECT_EQ(monday->value(0, "title").toString(), "Title A");
    EXPECT_EQ(monday->value(0, "color").toString(), "#3366ff");
    EXPECT_EQ(monday->value(0, "titleLines").toInt(), 2);
    EXPECT_TRUE(monday->value(0, "showsTimeRange").toBool());
    EXPECT_FALSE(monday->value(0, "tooltip").toString().isEmpty());
    EXPECT_EQ(week->tiles(1)->count(), 0); // 22:00 is placed but not drawn

    EXPECT_TRUE(week->hasAllDay());
    EXPECT_EQ(column(week->allDay(1), "eventID"), QStringList{"trip"});
    EXPECT_EQ(column(week->allDay(2), "title"), QStringList{"Title trip"});
    EXPECT_EQ(week->allDay(0)->count(), 0);
    EXPECT_EQ(week->allDay(3)->count(), 0);

    EXPECT_EQ(column(week->flags(0), "assignmentID"), QStringList{"1"});
    EXPECT_DOUBLE_EQ(week->flags(0)->value(0, "y").toDouble(), 520.0 - 40); // 23:59 sits at the bottom
    EXPECT_EQ(column(week->flags(2), "title"), QStringList{"Essay 2"});
    EXPECT_TRUE(week->flags(2)->value(0, "showsSecondLine").toBool());
}

TEST_F(WeekGraphModelTest, AMinuteLaterMovesOnlyTodaysNowLine)
{
    week->setEvents({event("A", at(16, 9), at(16, 11)), event("C", at(18, 13), at(18, 14))});
    week->setAssignments({assignment("1", at(17, 12))});
    testDayLists();

    std::vector<std::unique_ptr<QSignalSpy>> resets;
    // The spies are attached after the events and assignments are in, so loading them does not
    // count.
    for (QAbstractItemModel *list :
         std::initializer_list<QAbstractItemModel *>{week->days(), week->hours(), week->tiles(0), week->tiles(2), week->flags(1)})
        resets.push_back(std::make_unique<QSignalSpy>(list, &QAbstractItemModel::modelReset));
    QSignalSpy dayChanges(week->days(), &QAbstractItemModel::dataChanged);
    QSignalSpy tileChanges(week->tiles(0), &QAbstractItemModel::dataChanged);
    QSignalSpy hourChanges(week->hours(), &QAbstractItemModel::dataChanged);

    week->setNow(at(16, 10, 1));
    ASSERT_EQ(dayChanges.count(), 1);
    EXPECT_EQ(dayChanges.at(0).at(0).toModelIndex().row(), 0);
    // The third argument of dataChanged lists the changed roles. Naming nowLineY alone spares the
    // views from reading the rest of the row again.
    EXPECT_EQ(dayChanges.at(0).at(2).value<QList<int>>(), QList<int>{week->days()->roleNames().key("nowLineY")});
    EXPECT_EQ(tileChanges.count(), 0);
    EXPECT_EQ(hourChanges.count(), 0);
    for (const auto &spy : resets)
        EXPECT_EQ(spy->count(), 0);

    // Past the last hour the line goes, still without touching anything else.
    week->setNow(at(16, 17, 30));
    // 17:30 lies past the end of the graph at 17:00, so the row stays and its value goes back to
    // -1.
    EXPECT_DOUBLE_EQ(week->days()->value(0, "nowLineY").toDouble(), -1.0);
    EXPECT_EQ(tileChanges.count(), 0);
}

TEST_F(WeekGraphModelTest, WidthAndEventChangesUpdateOnlyTheirDays)
{
    week->setEvents({event("A", at(16, 9), at(16, 11)), event("C", at(18, 13), at(18, 14))});
    testDayLists();
    QSignalSpy mondayChanged(week->tiles(0), &QAbstractItemModel::dataChanged);
    QSignalSpy mondayReset(week->tiles(0), &QAbstractItemModel::modelReset);
    QSignalSpy wednesdayReset(week->tiles(2), &QAbstractItemModel::modelReset);
    QSignalSpy daysReset(week->days(), &QAbstractItemModel::modelReset);
    QSignalSpy daysChanged(week->days(), &QAbstractItemModel::dataChanged);

    // A new width moves the tiles and the columns in place.
    week->setColumnWidth(204);
    EXPECT_EQ(mondayChanged.count(), 1);
    // With one lane the tile gets 204 less 4 for the margins and 2 for the gap.
    EXPECT_DOUBLE_EQ(week->tiles(0)->value(0, "width").toDouble(), 198.0);
    EXPECT_EQ(mondayReset.count(), 0);
    EXPECT_DOUBLE_EQ(week->days()->value(3, "columnX").toDouble(), 46 + 3 * 204.0);
    EXPECT_EQ(daysReset.count(), 0);
    // The width change has already moved the columns; clearing makes the later count show the
    // effect of the events alone.
    daysChanged.clear();

    // A second event on Wednesday changes Wednesday's list alone; the days keep their rows.
    week->setEvents({event("A", at(16, 9), at(16, 11)), event("C", at(18, 13), at(18, 14)), event("D", at(18, 13), at(18, 15))});
    // A new row means a reset, but of this one list. The day rows hold the list objects, which
    // stay the same, so they have nothing to announce.
    EXPECT_EQ(wednesdayReset.count(), 1);
    EXPECT_EQ(column(week->tiles(2), "eventID"), (QStringList{"C", "D"}));
    EXPECT_EQ(mondayChanged.count(), 1);
    EXPECT_EQ(daysReset.count(), 0);
    EXPECT_EQ(daysChanged.count(), 0);

    // The same events again publish nothing.
    week->setEvents({event("A", at(16, 9), at(16, 11)), event("C", at(18, 13), at(18, 14)), event("D", at(18, 13), at(18, 15))});
    // Both setters have to compare with what they already hold, otherwise each repeated call would
    // redraw the graph.
    week->setColumnWidth(204);
    EXPECT_EQ(wednesdayReset.count(), 1);
    EXPECT_EQ(mondayChanged.count(), 1);
}

// One all-day event tomorrow and none today: today's cell is empty and tomorrow's chip stands in
// tomorrow's column, past the label column and today's.
TEST_F(WeekGraphModelTest, AnEmptyDayKeepsItsColumn)
{
    // The event ends at the midnight that begins the 18th, so it belongs to the 17th alone.
    week->setEvents({event("fair", at(17, 0), at(18, 0), true)});
    EXPECT_EQ(week->allDay(0)->count(), 0);
    EXPECT_EQ(column(week->allDay(1), "eventID"), QStringList{"fair"});
    for (int d = 2; d < 7; ++d)
        EXPECT_EQ(week->allDay(d)->count(), 0) << d;
    // Column positions come from the day's index, not its contents: today starts at 46 and
    // tomorrow at 150, whether or not today has a chip.
    for (int d = 0; d < 7; ++d)
        EXPECT_DOUBLE_EQ(week->days()->value(d, "columnX").toDouble(), 46 + d * 104.0) << d;
}

TEST_F(WeekGraphModelTest, AllDayFlagFollowsTheWholeList)
{
    QSignalSpy changed(week.get(), &WeekGraphModel::hasAllDayChanged);
    EXPECT_FALSE(week->hasAllDay());
    // Dated next month: the row is there, its cells empty.
    week->setEvents({event("fair", QDateTime(QDate(2026, 4, 10), QTime(0, 0)), QDateTime(QDate(2026, 4, 11), QTime(0, 0)), true)});
    // The flag looks at the events passed in and not at the days shown, so an event on 10 April
    // sets it while the cells stay empty.
    EXPECT_TRUE(week->hasAllDay());
    EXPECT_EQ(changed.count(), 1);
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(week->allDay(d)->count(), 0);
    week->setEvents({});
    EXPECT_FALSE(week->hasAllDay());
    // One signal for each change of the flag: first on, then off.
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
