#pragma once

#include "CalendarRecords.h"
#include "coursework/CanvasAssignment.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The seven-day hour grid of the calendar page: which days it shows, how overlapping events
// share a day column, where each tile, due flag and the now line go, and the texts of tiles and
// flags. Pure functions of their inputs and the time given; the view only draws the result.
namespace WeekGraph {

struct Config
{
    double hourHeight = 52;
    int firstHour = 7;
    int lastHour = 17;
    double labelWidth = 46;
    double dueTileHeight = 40;

    double gridHeight() const { return (lastHour - firstHour) * hourHeight; }
    double scale() const { return hourHeight / 3600.0; }
};

// The start of today and of the six days after it, in the local calendar.
QList<QDateTime> days(const QDateTime &now);
QDateTime dayEnd(const QDateTime &day);
QDateTime windowTop(const QDateTime &day, const Config &config);
QDateTime windowBottom(const QDateTime &day, const Config &config);
// The left edge of the column of day `index` (0 today), from the graph's left edge: past the
// label column and the columns before it. Every row of the graph places its day cells here, so a
// day with nothing to show keeps its column.
double columnX(int index, double columnWidth, const Config &config);
// The instant's height in a day column, held to the grid.
double position(const QDateTime &t, const QDateTime &day, const Config &config);

struct PlacedEvent
{
    AppleCalendarEvent event;
    int lane = 0;
    int lanes = 1; // of the whole day
};

// The day's timed events in lanes: sorted by start (stable), each in the lowest lane free by
// its start; `lanes` counts the lanes of the whole day, hidden hours included.
QList<PlacedEvent> placeEvents(const QList<AppleCalendarEvent> &events, const QDateTime &day);

struct Tile
{
    AppleCalendarEvent event;
    double x = 0, y = 0, width = 0, height = 0;
};
// The visible tiles of one day column `columnWidth` wide.
QList<Tile> tiles(const QList<AppleCalendarEvent> &events, const QDateTime &day, double columnWidth, const Config &config);

struct Flag
{
    CanvasAssignment assignment;
    double x = 0, y = 0, width = 0, height = 0;
};
QList<Flag> flags(const QList<CanvasAssignment> &assignments, const QDateTime &day, double columnWidth, const Config &config);

// The now line's height in today's column while now lies within the hours shown.
std::optional<double> nowLine(const QDateTime &day, const QDateTime &now, const Config &config);

bool isToday(const QDateTime &day, const QDateTime &now);
bool hasAllDay(const QList<AppleCalendarEvent> &events);
QList<AppleCalendarEvent> allDayEvents(const QList<AppleCalendarEvent> &events, const QDateTime &day);

// "7 AM": the hour on today's date (the next existing time when the clocks skip it).
QString hourLabel(int hour, const QDateTime &now);
QString weekdayLabel(const QDateTime &day); // abbreviated, in capitals
QString dayNumber(const QDateTime &day);

// Event tile texts.
QString timeRange(const AppleCalendarEvent &event);
QString tileTooltip(const AppleCalendarEvent &event);
QString tileAccessibleLabel(const AppleCalendarEvent &event);
int tileTitleLines(double height); // 1 up to 34 points, else 2
bool tileShowsTimeRange(double height); // above 40 points

// Due flag texts.
QString flagTimeText(const CanvasAssignment &a);
bool flagShowsSecondLine(double height); // above 30 points
QString flagSecondLine(const CanvasAssignment &a);
QString flagTooltip(const CanvasAssignment &a);
QString flagAccessibleLabel(const CanvasAssignment &a);

} // namespace WeekGraph
