#include "WeekGraphModel.h"

#include <QVariantMap>

WeekGraphModel::WeekGraphModel(const WeekGraph::Config &config, bool selectable, QObject *parent)
    : QObject(parent), m_config(config), m_selectable(selectable), m_now(QDateTime::currentDateTime())
{
    rebuild();
}

void WeekGraphModel::setColumnWidth(double w)
{
    if (qFuzzyCompare(w, m_columnWidth) || w <= 0)
        return;
    m_columnWidth = w;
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
    m_now = now;
    rebuild();
}

void WeekGraphModel::rebuild()
{
    using namespace WeekGraph;
    m_hourLabels.clear();
    for (int h = m_config.firstHour; h < m_config.lastHour; ++h)
        m_hourLabels << hourLabel(h, m_now);

    m_days.clear();
    for (const QDateTime &day : WeekGraph::days(m_now)) {
        QVariantMap d;
        d[QStringLiteral("weekday")] = weekdayLabel(day);
        d[QStringLiteral("dayNumber")] = dayNumber(day);
        d[QStringLiteral("isToday")] = isToday(day, m_now);
        const auto line = nowLine(day, m_now, m_config);
        d[QStringLiteral("nowLineY")] = line ? *line : -1.0;

        QVariantList allDay;
        for (const AppleCalendarEvent &e : allDayEvents(m_events, day))
            allDay << QVariantMap{{QStringLiteral("title"), e.title}, {QStringLiteral("color"), e.color}};
        d[QStringLiteral("allDay")] = allDay;

        QVariantList tileList;
        for (const Tile &t : tiles(m_events, day, m_columnWidth, m_config)) {
            tileList << QVariantMap{
                {QStringLiteral("x"), t.x},
                {QStringLiteral("y"), t.y},
                {QStringLiteral("width"), t.width},
                {QStringLiteral("height"), t.height},
                {QStringLiteral("title"), t.event.title},
                {QStringLiteral("color"), t.event.color},
                {QStringLiteral("timeRange"), timeRange(t.event)},
                {QStringLiteral("titleLines"), tileTitleLines(t.height)},
                {QStringLiteral("showsTimeRange"), tileShowsTimeRange(t.height)},
                {QStringLiteral("tooltip"), tileTooltip(t.event)},
                {QStringLiteral("accessibleLabel"), tileAccessibleLabel(t.event)},
            };
        }
        d[QStringLiteral("tiles")] = tileList;

        QVariantList flagList;
        for (const Flag &f : flags(m_assignments, day, m_columnWidth, m_config)) {
            flagList << QVariantMap{
                {QStringLiteral("assignmentID"), f.assignment.id},
                {QStringLiteral("x"), f.x},
                {QStringLiteral("y"), f.y},
                {QStringLiteral("width"), f.width},
                {QStringLiteral("height"), f.height},
                {QStringLiteral("title"), f.assignment.title},
                {QStringLiteral("showsSecondLine"), flagShowsSecondLine(f.height)},
                {QStringLiteral("secondLine"), flagSecondLine(f.assignment)},
                {QStringLiteral("tooltip"), flagTooltip(f.assignment)},
                {QStringLiteral("accessibleLabel"), flagAccessibleLabel(f.assignment)},
            };
        }
        d[QStringLiteral("flags")] = flagList;
        m_days << d;
    }
    emit layoutChanged();
}
