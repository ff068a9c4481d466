#pragma once

#include "WeekGraph.h"
#include "WeekGraphList.h"

#include <QObject>

// One week graph as the view draws it, laid out for the measured column width: the hour labels,
// and per day its header, all-day chips, placed tiles, due flags and now line. Every list is a
// list model; a new width, new events or a new time publish only the rows that changed.
class WeekGraphModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double columnWidth READ columnWidth WRITE setColumnWidth NOTIFY columnWidthChanged)
    // Roles: weekday, dayNumber, isToday, nowLineY (-1 without a line), columnX (the left edge
    // of the day's column), allDay, tiles, flags (the last three are the day's own lists).
    Q_PROPERTY(QAbstractListModel *days READ days CONSTANT)
    // Role: label.
    Q_PROPERTY(QAbstractListModel *hours READ hours CONSTANT)
    Q_PROPERTY(bool hasAllDay READ hasAllDay NOTIFY hasAllDayChanged)
    Q_PROPERTY(double gridHeight READ gridHeight CONSTANT)
    Q_PROPERTY(double hourHeight READ hourHeight CONSTANT)
    Q_PROPERTY(double labelWidth READ labelWidth CONSTANT)
    Q_PROPERTY(bool selectable READ selectable CONSTANT)

public:
    WeekGraphModel(const WeekGraph::Config &config, bool selectable, QObject *parent = nullptr);

    double columnWidth() const { return m_columnWidth; }
    void setColumnWidth(double w);
    WeekGraphList *days() const { return m_days; }
    WeekGraphList *hours() const { return m_hours; }
    // The lists of the day in row `day` of `days`: all-day chips (eventID, title, color), tiles
    // (eventID, x, y, width, height, title, color, timeRange, titleLines, showsTimeRange, tooltip,
    // accessibleLabel) and due flags (assignmentID, x, y, width, height, title, showsSecondLine,
    // secondLine, tooltip, accessibleLabel).
    WeekGraphList *allDay(int day) const { return m_dayLists.value(day).allDay; }
    WeekGraphList *tiles(int day) const { return m_dayLists.value(day).tiles; }
    WeekGraphList *flags(int day) const { return m_dayLists.value(day).flags; }
    bool hasAllDay() const { return m_hasAllDay; }
    double gridHeight() const { return m_config.gridHeight(); }
    double hourHeight() const { return m_config.hourHeight; }
    double labelWidth() const { return m_config.labelWidth; }
    bool selectable() const { return m_selectable; }

    void setEvents(const QList<AppleCalendarEvent> &events);
    void setAssignments(const QList<CanvasAssignment> &assignments);
    void setNow(const QDateTime &now);

signals:
    void columnWidthChanged();
    void hasAllDayChanged();

private:
    struct DayLists
    {
        WeekGraphList *allDay = nullptr;
        WeekGraphList *tiles = nullptr;
        WeekGraphList *flags = nullptr;
    };

    void rebuild();
    DayLists listsOfDay(int day);

    WeekGraph::Config m_config;
    bool m_selectable;
    double m_columnWidth = 100;
    QList<AppleCalendarEvent> m_events;
    QList<CanvasAssignment> m_assignments;
    QDateTime m_now;
    bool m_hasAllDay = false;
    WeekGraphList *m_days;
    WeekGraphList *m_hours;
    QList<DayLists> m_dayLists;
};
