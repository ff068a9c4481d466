/*
 * Holds the inputs of one week graph and turns them into rows for its list models. Each setter
 * ignores an unchanged value, otherwise stores it and runs `rebuild`, which lays out everything
 * again through the `WeekGraph` functions; `WeekGraphList::setRows` then keeps unchanged rows
 * quiet. The constructor runs `rebuild` too, so days and hours are filled before a caller sees the
 * model. After that, the time moves on only through `setNow`.
 */
#include "WeekGraphModel.h"

namespace {

QVariant object(QObject *o)
{
    return QVariant::fromValue(o);
}

} // namespace

WeekGraphModel::WeekGraphModel(const WeekGraph::Config &config, bool selectable, QObject *parent)
    : QObject(parent),
      m_config(config),
      m_selectable(selectable),
      m_now(QDateTime::currentDateTime()),
      m_days(new WeekGraphList({"weekday", "dayNumber", "isToday", "nowLineY", "columnX", "allDay", "tiles", "flags"}, this)),
      m_hours(new WeekGraphList({"label"}, this))
{
    rebuild();
}

void WeekGraphModel::setColumnWidth(double w)
{
    // A zero or negative width keeps the last layout, and a width that differs only by rounding
    // causes no rebuild.
    if (qFuzzyCompare(w, m_columnWidth) || w <= 0)
        return;
    m_columnWidth = w;
    emit columnWidthChanged();
    rebuild();
}

void WeekGraphModel::setEvents(const QList<AppleCalendarEvent> &events)
{
    if (events == m_events)
        return;
    m_events = events;
    rebuild();
}

void WeekGraphModel::setAssignments(const QList<CanvasAssignment> &assignments)
{
    if (assignments == m_assignments)
        return;
    m_assignments = assignments;
    rebuild();
}

void WeekGraphModel::setNow(const QDateTime &now)
{
    if (now == m_now)
        return;
    m_now = now;
    rebuild();
}

WeekGraphModel::DayLists WeekGraphModel::listsOfDay(int day)
{
    // Lists are made on first use and then kept, owned by this model, so a day row holds the same
    // pointers after each rebuild. The role names here must stay in the order in which `rebuild`
    // fills the rows.
    while (m_dayLists.size() <= day) {
        DayLists lists;
        lists.allDay = new WeekGraphList({"eventID", "title", "color"}, this);
        lists.tiles = new WeekGraphList({"eventID", "x", "y", "width", "height", "title", "color", "timeRange", "titleLines",
                                         "showsTimeRange", "tooltip", "accessibleLabel"},
                                        this);
        lists.flags = new WeekGraphList({"assignmentID", "x", "y", "width", "height", "title", "showsSecondLine", "secondLine",
                                         "tooltip", "accessibleLabel"},
                                        this);
        m_dayLists << lists;
    }
    return m_dayLists.at(day);
}

void WeekGraphModel::rebuild()
{
    using namespace WeekGraph;

    QList<QVariantList> hourRows;
    // The last hour is the grid's bottom edge and gets no label: hours 7 to 17 give ten rows, 7 to
    // 16.
    for (int h = m_config.firstHour; h < m_config.lastHour; ++h)
        hourRows << QVariantList{hourLabel(h, m_now)};
    m_hours->setRows(hourRows);

    // The name is qualified because a plain `days` finds the member function inside this class;
    // the same goes for `tiles`, `flags` and `hasAllDay`.
    const QList<QDateTime> weekDays = WeekGraph::days(m_now);
    QList<QVariantList> dayRows;
    for (int i = 0; i < weekDays.size(); ++i) {
        const QDateTime &day = weekDays.at(i);
        const DayLists lists = listsOfDay(i);

        QList<QVariantList> chips;
        for (const AppleCalendarEvent &e : WeekGraph::allDayEvents(m_events, day))
            chips << QVariantList{e.id, e.title, e.color};
        lists.allDay->setRows(chips);

        QList<QVariantList> tileRows;
        for (const Tile &t : WeekGraph::tiles(m_events, day, m_columnWidth, m_config))
            tileRows << QVariantList{t.event.id,
                                     t.x,
                                     t.y,
                                     t.width,
                                     t.height,
                                     t.event.title,
                                     t.event.color,
                                     timeRange(t.event),
                                     tileTitleLines(t.height),
                                     tileShowsTimeRange(t.height),
                                     tileTooltip(t.event),
                                     tileAccessibleLabel(t.event)};
        lists.tiles->setRows(tileRows);

        QList<QVariantList> flagRows;
        for (const Flag &f : WeekGraph::flags(m_assignments, day, m_columnWidth, m_config))
            flagRows << QVariantList{f.assignment.id,
                                     f.x,
                                     f.y,
                                     f.width,
                                     f.height,
                                     f.assignment.title,
                                     flagShowsSecondLine(f.height),
                                     flagSecondLine(f.assignment),
                                     flagTooltip(f.assignment),
                                     flagAccessibleLabel(f.assignment)};
        lists.flags->setRows(flagRows);

        const auto line = nowLine(day, m_now, m_config);
        // The list pointers don't change between rebuilds, so a moved tile is published by its own
        // list and leaves the day row equal. The -1 can't be mistaken for a line, since `position`
        // never goes below 0.
        dayRows << QVariantList{weekdayLabel(day),
                                dayNumber(day),
                                isToday(day, m_now),
                                line ? *line : -1.0,
                                columnX(i, m_columnWidth, m_config),
                                object(lists.allDay),
                                object(lists.tiles),
                                object(lists.flags)};
    }
    // The days are set last, so a view that builds a day's row finds its inner lists already
    // filled.
    m_days->setRows(dayRows);

    const bool allDay = WeekGraph::hasAllDay(m_events);
    if (allDay != m_hasAllDay) {
        m_hasAllDay = allDay;
        emit hasAllDayChanged();
    }
}
