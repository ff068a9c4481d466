#pragma once

#include "WeekGraph.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

// One week graph as the view draws it: per day its header, all-day chips, placed tiles, due
// flags and now line, laid out for the measured column width.
class WeekGraphModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double columnWidth READ columnWidth WRITE setColumnWidth NOTIFY layoutChanged)
    Q_PROPERTY(QVariantList days READ days NOTIFY layoutChanged)
    Q_PROPERTY(QStringList hourLabels READ hourLabels NOTIFY layoutChanged)
    Q_PROPERTY(bool hasAllDay READ hasAllDay NOTIFY layoutChanged)
    Q_PROPERTY(double gridHeight READ gridHeight CONSTANT)
    Q_PROPERTY(double hourHeight READ hourHeight CONSTANT)
    Q_PROPERTY(double labelWidth READ labelWidth CONSTANT)
    Q_PROPERTY(bool selectable READ selectable CONSTANT)

public:
    WeekGraphModel(const WeekGraph::Config &config, bool selectable, QObject *parent = nullptr);

    double columnWidth() const { return m_columnWidth; }
    void setColumnWidth(double w);
    QVariantList days() const { return m_days; }
    QStringList hourLabels() const { return m_hourLabels; }
    bool hasAllDay() const { return WeekGraph::hasAllDay(m_events); }
    double gridHeight() const { return m_config.gridHeight(); }
    double hourHeight() const { return m_config.hourHeight; }
    double labelWidth() const { return m_config.labelWidth; }
    bool selectable() const { return m_selectable; }

    void setEvents(const QList<AppleCalendarEvent> &events);
    void setAssignments(const QList<CanvasAssignment> &assignments);
    void setNow(const QDateTime &now);

signals:
    void layoutChanged();

private:
    void rebuild();

    WeekGraph::Config m_config;
    bool m_selectable;
    double m_columnWidth = 100;
    QList<AppleCalendarEvent> m_events;
    QList<CanvasAssignment> m_assignments;
    QDateTime m_now;
    QVariantList m_days;
    QStringList m_hourLabels;
};
