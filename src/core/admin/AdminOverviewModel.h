#pragma once

#include "AdminPages.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

class AdminSnapshot;

// The Overview page's face: every figure, line and list of the page, rebuilt from the snapshot
// when the reply or the chart window changes. Lists are short (six alerts, six events, five
// accounts) and go to the view whole.
class AdminOverviewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int rangeDays READ rangeDays WRITE setRangeDays NOTIFY rangeDaysChanged)
    // [{label, value, note, deltaText, deltaTone (green up, red down, muted), tint (white, green, red), spark}]
    Q_PROPERTY(QVariantList kpis READ kpis NOTIFY changed)
    Q_PROPERTY(QString chartSubtitle READ chartSubtitle NOTIFY changed)
    // The chart's two series: the window's days (ms since the epoch), its active counts, and the
    // window before's counts paired with the first days; the day axis' label stride.
    Q_PROPERTY(QVariantList chartDays READ chartDays NOTIFY changed)
    Q_PROPERTY(QVariantList chartNow READ chartNow NOTIFY changed)
    Q_PROPERTY(QVariantList chartBefore READ chartBefore NOTIFY changed)
    Q_PROPERTY(int dayStride READ dayStride NOTIFY changed)
    // [{title, state ("good", "warning", "bad", "neutral"), detail}]
    Q_PROPERTY(QVariantList health READ health NOTIFY changed)
    Q_PROPERTY(QString attentionSubtitle READ attentionSubtitle NOTIFY changed)
    Q_PROPERTY(bool allClear READ allClear NOTIFY changed)
    Q_PROPERTY(QVariantList alerts READ alerts NOTIFY changed)
    Q_PROPERTY(QVariantList events READ events NOTIFY changed)
    // [{id, email, time}]
    Q_PROPERTY(QVariantList signups READ signups NOTIFY changed)
    // [{page, icon, text}]
    Q_PROPERTY(QVariantList routes READ routes NOTIFY changed)
public:
    explicit AdminOverviewModel(AdminSnapshot *snapshot, QObject *parent = nullptr);

    int rangeDays() const { return AdminRanges::days(m_range); }
    // Anything but 7 or 90 is a month, as the console reads a stored range.
    void setRangeDays(int days);

    QVariantList kpis() const { return m_kpis; }
    QString chartSubtitle() const { return m_chartSubtitle; }
    QVariantList chartDays() const { return m_chartDays; }
    QVariantList chartNow() const { return m_chartNow; }
    QVariantList chartBefore() const { return m_chartBefore; }
    int dayStride() const { return AdminRanges::dayStride(m_range); }
    QVariantList health() const { return m_health; }
    QString attentionSubtitle() const { return m_attentionSubtitle; }
    bool allClear() const { return m_allClear; }
    QVariantList alerts() const { return m_alerts; }
    QVariantList events() const { return m_events; }
    QVariantList signups() const { return m_signups; }
    QVariantList routes() const { return m_routes; }

signals:
    void rangeDaysChanged();
    void changed();

private:
    void rebuild();

    QPointer<AdminSnapshot> m_snapshot;
    AdminRange m_range = AdminRange::Month;
    QVariantList m_kpis;
    QString m_chartSubtitle;
    QVariantList m_chartDays;
    QVariantList m_chartNow;
    QVariantList m_chartBefore;
    QVariantList m_health;
    QString m_attentionSubtitle;
    bool m_allClear = true;
    QVariantList m_alerts;
    QVariantList m_events;
    QVariantList m_signups;
    QVariantList m_routes;
};
