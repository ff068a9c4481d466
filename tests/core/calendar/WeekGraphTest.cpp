/*
 * Checks the calendar's week view as plain calculation: which lane an event gets, where tiles, due
 * flags and the now line are drawn, and what the labels say. The fixture fixes the time zone and
 * the locale first, since day edges and time texts depend on both. The tests then pass hand-built
 * events and assignments of March 2026 to static WeekGraph functions. Expected positions rest on
 * the default Config, whose grid runs from 7:00 to 17:00 at 52 per hour.
 */
#include "TestEnvironment.h"

#include "calendar/WeekGraph.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <ctime>

namespace {

// ICU puts narrow no-break spaces before the day period; compare with plain ones.
QString plain(QString s)
{
    s.replace(QChar(0x202F), QLatin1Char(' '));
    s.replace(QChar(0x2009), QLatin1Char(' '));
    return s;
}

// Runs in a zone that changes its clocks (8 March 2026, 2:00 → 3:00), in US English.
class WeekGraphTest : public SarvelTest
{
protected:
    // tzset() has to follow the change of TZ, because the C library may keep the zone it read
    // before.
    void SetUp() override
    {
        SarvelTest::SetUp();
        qputenv("TZ", "America/New_York");
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        qunsetenv("TZ");
        tzset();
        QLocale::setDefault(QLocale::c());
        SarvelTest::TearDown();
    }

    static QDateTime at(int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 3, day), QTime(hour, minute)); }
    static AppleCalendarEvent event(const QString &id, const QDateTime &start, const QDateTime &end, bool allDay = false)
    {
        AppleCalendarEvent e;
        e.id = id;
        e.title = id;
        e.start = start;
        e.end = end;
        e.isAllDay = allDay;
        e.calendarTitle = "Home";
        return e;
    }
    // Writes a placed event as "id:lane/lanes", so one list comparison checks order, lane and lane
    // count: "B:1/2" is the second of two lanes.
    static QStringList lanes(const QList<WeekGraph::PlacedEvent> &placed)
    {
        QStringList out;
        for (const auto &p : placed)
            out << QStringLiteral("%1:%2/%3").arg(p.event.id).arg(p.lane).arg(p.lanes);
        return out;
    }

    const QDateTime monday = at(16, 0);
    WeekGraph::Config config;
};

TEST_F(WeekGraphTest, LanesForOverlappingEvents)
{
    struct Case
    {
        const char *name;
        QList<AppleCalendarEvent> events;
        QStringList expected;
    };
    // In the first case B ends at 10:00 just as C starts, so C takes over lane 1 while A still
    // holds lane 0. D overlaps nothing and still gets "0/2", because the lane count is shared by
    // the whole day. Ends are exclusive, which is also why M, ending at Monday 0:00, isn't placed
    // on Monday.
    const QList<Case> cases = {
        {"A B C D",
         {event("A", at(16, 9), at(16, 11)), event("B", at(16, 9, 30), at(16, 10)), event("C", at(16, 10), at(16, 10, 30)),
          event("D", at(16, 12), at(16, 13))},
         {"A:0/2", "B:1/2", "C:1/2", "D:0/2"}},
        {"X Y Z same start keep list order",
         {event("X", at(16, 9), at(16, 10)), event("Y", at(16, 9), at(16, 10)), event("Z", at(16, 9), at(16, 10))},
         {"X:0/3", "Y:1/3", "Z:2/3"}},
        {"touching shares a lane", {event("P", at(16, 10), at(16, 11)), event("Q", at(16, 11), at(16, 12))}, {"P:0/1", "Q:0/1"}},
        {"hidden early pair halves the day",
         {event("E1", at(16, 5), at(16, 6)), event("E2", at(16, 5), at(16, 6)), event("L", at(16, 14), at(16, 15))},
         {"E1:0/2", "E2:1/2", "L:0/2"}},
        {"ends at midnight: not the next day", {event("M", at(15, 22), at(16, 0))}, {}},
        {"all-day events are not timed", {event("H", at(16, 0), at(17, 0), true)}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lanes(WeekGraph::placeEvents(c.events, monday)), c.expected) << c.name;
}

TEST_F(WeekGraphTest, TileGeometry)
{
    const double w = 104; // usable 100
    // The 14:00 tile beside an invisible 5:00 pair takes half the width.
    auto t = WeekGraph::tiles({event("E1", at(16, 5), at(16, 6)), event("E2", at(16, 5), at(16, 6)),
                               event("L", at(16, 14), at(16, 15))},
                              monday, w, config);
    ASSERT_EQ(t.size(), 1);
    // Half of the usable 100 is 50, and a gap of 2 leaves 48. Lane 0 starts at x 2.
    EXPECT_DOUBLE_EQ(t[0].width, 48);
    EXPECT_DOUBLE_EQ(t[0].x, 2);
    // 14:00 is seven hours below the 7:00 edge, so 7 * 52 = 364, plus an inset of 1. The hour's 52
    // loses 1 at the top and 1 at the bottom, hence the height of 50.
    EXPECT_DOUBLE_EQ(t[0].y, 1 + 7 * 52);
    EXPECT_DOUBLE_EQ(t[0].height, 50);

    // Five minutes is drawn 16 high; 22:00 is placed but not drawn.
    t = WeekGraph::tiles({event("S", at(16, 12), at(16, 12, 5)), event("N", at(16, 22), at(16, 23))}, monday, w, config);
    ASSERT_EQ(t.size(), 1);
    // By scale five minutes is about 4.3 high (52 / 12), so the 16 comes from a minimum height.
    EXPECT_DOUBLE_EQ(t[0].height, 16);
    EXPECT_EQ(WeekGraph::placeEvents({event("S", at(16, 12), at(16, 12, 5)), event("N", at(16, 22), at(16, 23))}, monday).last().lanes,
              1);

    // Across midnight: Monday from 16:00 to the bottom edge, Tuesday from the top edge to 9:00.
    const auto night = event("Night", at(16, 16), at(17, 9));
    // The event lasts 17 hours, but a tile is cut to its day's grid: one hour on Monday, two on
    // Tuesday.
    t = WeekGraph::tiles({night}, monday, w, config);
    ASSERT_EQ(t.size(), 1);
    EXPECT_DOUBLE_EQ(t[0].y, 1 + 9 * 52);
    EXPECT_DOUBLE_EQ(t[0].height, 52 - 2);
    t = WeekGraph::tiles({night}, at(17, 0), w, config);
    ASSERT_EQ(t.size(), 1);
    EXPECT_DOUBLE_EQ(t[0].y, 1);
    EXPECT_DOUBLE_EQ(t[0].height, 2 * 52 - 2);
}

TEST_F(WeekGraphTest, FlagsAndTheNowLine)
{
    // 23:59 lies past the end of the grid, so the flag is moved up until its whole height of 40
    // fits.
    config.dueTileHeight = 40;
    CanvasAssignment late;
    late.id = "late";
    late.dueDate = at(16, 23, 59);
    CanvasAssignment midnight;
    midnight.id = "midnight";
    midnight.dueDate = at(17, 0);
    CanvasAssignment undated;
    undated.id = "undated";
    const QList<CanvasAssignment> list = {late, midnight, undated};

    auto monday = WeekGraph::flags(list, this->monday, 104, config);
    ASSERT_EQ(monday.size(), 1);
    EXPECT_EQ(monday[0].assignment.id, "late");
    EXPECT_DOUBLE_EQ(monday[0].y, config.gridHeight() - 40); // at the bottom
    EXPECT_DOUBLE_EQ(monday[0].width, 100);
    auto tuesday = WeekGraph::flags(list, at(17, 0), 104, config);
    ASSERT_EQ(tuesday.size(), 1);
    // A due time of exactly 0:00 belongs to the day it begins. It lies before 7:00, so the flag is
    // held at 0.
    EXPECT_EQ(tuesday[0].assignment.id, "midnight");
    EXPECT_DOUBLE_EQ(tuesday[0].y, 0); // at the top

    EXPECT_EQ(WeekGraph::nowLine(this->monday, at(16, 6, 59), config), std::nullopt);
    // Both edges of the grid count: 7:00 gives 0 and 17:00 the full height, while a minute outside
    // gives no line.
    EXPECT_EQ(WeekGraph::nowLine(this->monday, at(16, 7), config), 0.0);
    EXPECT_EQ(WeekGraph::nowLine(this->monday, at(16, 12, 30), config), 5.5 * 52);
    EXPECT_EQ(WeekGraph::nowLine(this->monday, at(16, 17), config), config.gridHeight());
    EXPECT_EQ(WeekGraph::nowLine(this->monday, at(16, 17, 1), config), std::nullopt);
    EXPECT_EQ(WeekGraph::nowLine(at(17, 0), at(16, 12), config), std::nullopt); // not today's column
}

TEST_F(WeekGraphTest, DaysStartTodayAndSurviveTheClockChange)
{
    // The entries are local midnights, so days have to be stepped by date. Adding 24 hours to 8
    // March 0:00 would land on 9 March 1:00.
    const auto days = WeekGraph::days(at(7, 15)); // Saturday before the change
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days[0], at(7, 0));
    EXPECT_EQ(days[1], at(8, 0));
    EXPECT_EQ(WeekGraph::dayEnd(days[1]), at(9, 0)); // a 23-hour day
    EXPECT_EQ(days[6], at(13, 0));

    EXPECT_EQ(plain(WeekGraph::hourLabel(7, at(16, 12))), "7 AM");
    EXPECT_EQ(plain(WeekGraph::hourLabel(16, at(16, 12))), "4 PM");
    // On the day the clocks skip 2:00, its label shows the first hour that exists.
    EXPECT_EQ(plain(WeekGraph::hourLabel(2, at(8, 12))), "3 AM");
    EXPECT_EQ(WeekGraph::weekdayLabel(monday), "MON");
    EXPECT_EQ(WeekGraph::dayNumber(monday), "16");
}

TEST_F(WeekGraphTest, TileAndFlagTexts)
{
    struct Case
    {
        double height;
        int titleLines;
        bool timeRange;
        bool flagSecondLine;
    };
    // The heights sit on both sides of the limits: 30 is still too low for a flag's second line,
    // 34 for a second title line and 40 for the time range.
    for (const Case &c : {Case{16, 1, false, false}, Case{30, 1, false, false}, Case{30.5, 1, false, true},
                          Case{34, 1, false, true}, Case{35, 2, false, true}, Case{40, 2, false, true}, Case{41, 2, true, true}}) {
        EXPECT_EQ(WeekGraph::tileTitleLines(c.height), c.titleLines) << c.height;
        EXPECT_EQ(WeekGraph::tileShowsTimeRange(c.height), c.timeRange) << c.height;
        EXPECT_EQ(WeekGraph::flagShowsSecondLine(c.height), c.flagSecondLine) << c.height;
    }

    auto e = event("Late show", at(16, 23), at(17, 1));
    EXPECT_EQ(plain(WeekGraph::timeRange(e)), QString::fromUtf8("11:00 PM – 1:00 AM"));
    // Without a calendar name the tooltip still ends in its separator. The flag's second line
    // below drops the separator when there is no course.
    e.calendarTitle.clear();
    EXPECT_TRUE(plain(WeekGraph::tileTooltip(e)).endsWith(QString::fromUtf8(" · ")));
    EXPECT_EQ(plain(WeekGraph::tileAccessibleLabel(e)), QString::fromUtf8("Late show, Monday 11:00 PM – 1:00 AM"));

    CanvasAssignment a;
    a.title = "Essay";
    a.dueDate = at(16, 23, 59);
    EXPECT_EQ(plain(WeekGraph::flagSecondLine(a)), "Due 11:59 PM");
    EXPECT_EQ(plain(WeekGraph::flagTooltip(a)), QString::fromUtf8("Due 11:59 PM · Essay · click for details"));
    a.courseName = "English";
    EXPECT_EQ(plain(WeekGraph::flagSecondLine(a)), QString::fromUtf8("Due 11:59 PM · English"));
    EXPECT_EQ(plain(WeekGraph::flagAccessibleLabel(a)), "Essay, due 11:59 PM");
}

TEST_F(WeekGraphTest, AllDayRow)
{
    // hasAllDay() looks at the whole list whatever the day, while allDayEvents() picks out one
    // day, so an April trip counts for the first alone.
    const auto nextMonth = event("Trip", at(16, 0).addMonths(1), at(17, 0).addMonths(1), true);
    EXPECT_TRUE(WeekGraph::hasAllDay({nextMonth}));
    EXPECT_TRUE(WeekGraph::allDayEvents({nextMonth}, monday).isEmpty());
    EXPECT_FALSE(WeekGraph::hasAllDay({event("T", at(16, 9), at(16, 10))}));
    const auto holiday = event("Holiday", at(16, 0), at(17, 0), true);
    EXPECT_EQ(WeekGraph::allDayEvents({holiday}, monday).size(), 1);
    // The end is exclusive here too: a holiday ending on the 17th at 0:00 covers just the 16th.
    EXPECT_TRUE(WeekGraph::allDayEvents({holiday}, at(17, 0)).isEmpty());
}

} // namespace
