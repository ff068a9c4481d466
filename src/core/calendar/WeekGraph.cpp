/*
 * Turns calendar events and assignments into rectangles and texts for a week grid, keeping no
 * state between calls. A day is given by its local start, and `dayEnd` closes it as the range that
 * events and due dates are matched against. `tiles` takes lanes from `placeEvents`, then cuts to
 * the hours shown; `flags` has no lanes. Vertical places come from `position`, whose clamp needs
 * `lastHour` to be no less than `firstHour`.
 */
#include "WeekGraph.h"

#include "foundation/DateText.h"
#include "platform/WallTime.h"

#include <QLocale>
#include <algorithm>

namespace WeekGraph {

namespace {

QDateTime startOfDay(const QDate &date)
{
    return date.startOfDay();
}

} // namespace

QList<QDateTime> days(const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    // Days are counted on the date, not by adding 24 hours, so a clock change doesn't move the
    // later starts. A later day without a valid start is dropped, which makes the list shorter
    // than seven.
    QList<QDateTime> out{startOfDay(today)};
    for (int i = 1; i <= 6; ++i) {
        const QDateTime d = startOfDay(today.addDays(i));
        if (d.isValid())
            out.append(d);
    }
    return out;
}

QDateTime dayEnd(const QDateTime &day)
{
    const QDateTime end = startOfDay(day.toLocalTime().date().addDays(1));
    // An invalid next start gives `day` itself, an empty range that no due date falls into.
    return end.isValid() ? end : day;
}

QDateTime windowTop(const QDateTime &day, const Config &config)
{
    return day.addSecs(qint64(config.firstHour) * 3600);
}

QDateTime windowBottom(const QDateTime &day, const Config &config)
{
    return day.addSecs(qint64(config.lastHour) * 3600);
}

double position(const QDateTime &t, const QDateTime &day, const Config &config)
{
    // With the default config 8:30 is 5400 s past 7:00, so it lies at 5400 * 52 / 3600 = 78; 6:00
    // gives -52 and is held to 0.
    const double seconds = windowTop(day, config).msecsTo(t) / 1000.0;
    return std::clamp(seconds * config.scale(), 0.0, config.gridHeight());
}

QList<PlacedEvent> placeEvents(const QList<AppleCalendarEvent> &events, const QDateTime &day)
{
    const QDateTime end = dayEnd(day);
    QList<AppleCalendarEvent> timed;
    for (const AppleCalendarEvent &e : events) {
        // An event that ends exactly at this midnight stays out, while one that runs past midnight
        // appears on both days.
        if (!e.isAllDay && e.start < end && e.end > day)
            timed.append(e);
    }
    std::stable_sort(timed.begin(), timed.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
    QList<QDateTime> laneEnds;
    QList<PlacedEvent> out;
    for (const AppleCalendarEvent &e : timed) {
        int lane = -1;
        for (int i = 0; i < laneEnds.size(); ++i) {
            // `<=` lets back-to-back events share a lane: 9:00–10:00, 9:30–11:00 and 10:00–11:00
            // get lanes 0, 1 and 0, and `lanes` is 2 for all three. Testing only a lane's last end
            // is enough because the events come sorted by start.
            if (laneEnds[i] <= e.start) {
                lane = i;
                break;
            }
        }
        if (lane < 0) {
            lane = int(laneEnds.size());
            laneEnds.append(e.end);
        } else {
            laneEnds[lane] = e.end;
        }
        out.append({e, lane, 1});
    }
    const int lanes = std::max<int>(1, int(laneEnds.size()));
    for (PlacedEvent &p : out)
        p.lanes = lanes;
    return out;
}

double columnX(int index, double columnWidth, const Config &config)
{
    return config.labelWidth + index * columnWidth;
}

QList<Tile> tiles(const QList<AppleCalendarEvent> &events, const QDateTime &day, double columnWidth, const Config &config)
{
    const QDateTime top = windowTop(day, config);
    const QDateTime bottom = windowBottom(day, config);
    QList<Tile> out;
    for (const PlacedEvent &p : placeEvents(events, day)) {
        // Events outside the hours shown are dropped only after the lanes are shared out, so a
        // hidden early event can still narrow the visible ones.
        if (!(p.event.end > top && p.event.start < bottom))
            continue;
        const QDateTime s = std::max(p.event.start, top);
        const QDateTime e = std::min(p.event.end, bottom);
        // In a column 100 wide with two lanes, a lane is (100 - 4) / 2 = 48, so lane 1 has x 50
        // and width 46. At the default scale an hour is 52 - 2 = 50 high, and 20 minutes (15.3) is
        // raised to 16.
        const double laneWidth = (columnWidth - 4) / p.lanes;
        Tile t;
        t.event = p.event;
        t.height = std::max(16.0, s.msecsTo(e) / 1000.0 * config.scale() - 2);
        t.width = std::max(4.0, laneWidth - 2);
        t.x = 2 + p.lane * laneWidth;
        t.y = 1 + position(s, day, config);
        out.append(t);
    }
    return out;
}

QList<Flag> flags(const QList<CanvasAssignment> &assignments, const QDateTime &day, double columnWidth, const Config &config)
{
    const QDateTime end = dayEnd(day);
    QList<Flag> out;
    for (const CanvasAssignment &a : assignments) {
        if (!a.dueDate || *a.dueDate < day || *a.dueDate >= end)
            continue;
        Flag f;
        f.assignment = a;
        f.x = 2;
        f.width = columnWidth - 4;
        f.height = config.dueTileHeight;
        // The bottom edge marks the due time: 9:00 lies at 104, so y is 104 - 40 = 64. Unlike
        // tiles, flags outside the hours shown are kept and held to the grid's top (0) or bottom
        // (480). The grid must be at least one flag high, or the clamp's bounds are reversed.
        f.y = std::clamp(position(*a.dueDate, day, config) - config.dueTileHeight, 0.0, config.gridHeight() - config.dueTileHeight);
        out.append(f);
    }
    return out;
}

bool isToday(const QDateTime &day, const QDateTime &now)
{
    return day.toLocalTime().date() == now.toLocalTime().date();
}

std::optional<double> nowLine(const QDateTime &day, const QDateTime &now, const Config &config)
{
    // The hours are tested first because `position` would hold a time outside them to the grid's
    // edge.
    if (!isToday(day, now) || now < windowTop(day, config) || now > windowBottom(day, config))
        return std::nullopt;
    return position(now, day, config);
}

bool hasAllDay(const QList<AppleCalendarEvent> &events)
{
    return std::any_of(events.begin(), events.end(), [](const AppleCalendarEvent &e) { return e.isAllDay; });
}

QList<AppleCalendarEvent> allDayEvents(const QList<AppleCalendarEvent> &events, const QDateTime &day)
{
    const QDateTime end = dayEnd(day);
    QList<AppleCalendarEvent> out;
    for (const AppleCalendarEvent &e : events) {
        if (e.isAllDay && e.start < end && e.end > day)
            out.append(e);
    }
    return out;
}

QString hourLabel(int hour, const QDateTime &now)
{
    QDateTime at = WallTime::at(now.toLocalTime().date(), QTime(hour, 0));
    if (!at.isValid())
        at = now;
    return DateText::skeleton(at, QStringLiteral("j"));
}

QString weekdayLabel(const QDateTime &day)
{
    return DateText::skeleton(day, QStringLiteral("EEE")).toUpper();
}

QString dayNumber(const QDateTime &day)
{
    return QString::number(day.toLocalTime().date().day());
}

QString timeRange(const AppleCalendarEvent &event)
{
    return DateText::shortTime(event.start) + QStringLiteral(" – ") + DateText::shortTime(event.end);
}

QString tileTooltip(const AppleCalendarEvent &event)
{
    return event.title + QLatin1Char('\n') + timeRange(event) + QStringLiteral(" · ") + event.calendarTitle;
}

QString tileAccessibleLabel(const AppleCalendarEvent &event)
{
    return event.title + QStringLiteral(", ") + DateText::skeleton(event.start, QStringLiteral("EEEE")) + QLatin1Char(' ') +
        timeRange(event);
}

int tileTitleLines(double height)
{
    // At the default scale a 45-minute tile is 37 high: two title lines, but no time range.
    return height > 34 ? 2 : 1;
}

bool tileShowsTimeRange(double height)
{
    return height > 40;
}

QString flagTimeText(const CanvasAssignment &a)
{
    return a.dueDate ? DateText::shortTime(*a.dueDate) : QString();
}

bool flagShowsSecondLine(double height)
{
    return height > 30;
}

namespace {
QString courseSuffix(const CanvasAssignment &a)
{
    // The separator goes with the name, so an empty course name leaves no stray dot.
    return a.courseName.isEmpty() ? QString() : QStringLiteral(" · ") + a.courseName;
}
} // namespace

QString flagSecondLine(const CanvasAssignment &a)
{
    return QStringLiteral("Due ") + flagTimeText(a) + courseSuffix(a);
}

QString flagTooltip(const CanvasAssignment &a)
{
    return QStringLiteral("Due ") + flagTimeText(a) + QStringLiteral(" · ") + a.title + courseSuffix(a) +
        QStringLiteral(" · click for details");
}

QString flagAccessibleLabel(const CanvasAssignment &a)
{
    return a.title + QStringLiteral(", due ") + flagTimeText(a);
}

} // namespace WeekGraph
