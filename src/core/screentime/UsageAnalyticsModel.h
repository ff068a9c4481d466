#pragma once

#include "UsageRowsModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

class ScreenUsageTracker;

// The screen-time page: the chosen range's figures, tiles, categories, chart, apps and sites,
// computed from the tracker's days and published when they change. Lives while the page does.
class UsageAnalyticsModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString range READ range WRITE setRange NOTIFY rangeChanged)
    Q_PROPERTY(QStringList ranges READ ranges CONSTANT)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY statusChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool hasData READ hasData NOTIFY figuresChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY figuresChanged)
    Q_PROPERTY(QString screenTimeValue READ screenTimeValue NOTIFY figuresChanged)
    Q_PROPERTY(QString screenTimeDetail READ screenTimeDetail NOTIFY figuresChanged)
    Q_PROPERTY(QString socialValue READ socialValue NOTIFY figuresChanged)
    Q_PROPERTY(QString socialDetail READ socialDetail NOTIFY figuresChanged)
    Q_PROPERTY(QString mostUsedValue READ mostUsedValue NOTIFY figuresChanged)
    Q_PROPERTY(QString mostUsedDetail READ mostUsedDetail NOTIFY figuresChanged)
    Q_PROPERTY(QString chartTitle READ chartTitle NOTIFY figuresChanged)
    // The value axis's marks, lowest first: each a map of its value and its label.
    Q_PROPERTY(QVariantList chartTicks READ chartTicks NOTIFY figuresChanged)
    Q_PROPERTY(double chartMaximum READ chartMaximum NOTIFY figuresChanged)
    Q_PROPERTY(bool tracksWebsites READ tracksWebsites NOTIFY websitesChanged)
    Q_PROPERTY(QString websitesReadText READ websitesReadText CONSTANT)
    Q_PROPERTY(QString websitesEmptyText READ websitesEmptyText CONSTANT)
    Q_PROPERTY(QString blockedNotice READ blockedNotice NOTIFY websitesChanged)
    Q_PROPERTY(UsageRowsModel *categories READ categories CONSTANT)
    Q_PROPERTY(UsageRowsModel *chart READ chart CONSTANT)
    Q_PROPERTY(UsageRowsModel *apps READ apps CONSTANT)
    Q_PROPERTY(UsageRowsModel *sites READ sites CONSTANT)
public:
    explicit UsageAnalyticsModel(ScreenUsageTracker *tracker, QObject *parent = nullptr);

    QString range() const { return m_range; }
    void setRange(const QString &range);
    QStringList ranges() const;
    bool isPaused() const;
    QString statusText() const;
    bool hasData() const { return m_hasData; }
    QString emptyMessage() const;
    QString screenTimeValue() const { return m_tiles.value(0); }
    QString screenTimeDetail() const { return m_tiles.value(1); }
    QString socialValue() const { return m_tiles.value(2); }
    QString socialDetail() const { return m_tiles.value(3); }
    QString mostUsedValue() const { return m_tiles.value(4); }
    QString mostUsedDetail() const { return m_tiles.value(5); }
    QString chartTitle() const;
    QVariantList chartTicks() const { return m_chartTicks; }
    double chartMaximum() const { return m_chartMaximum; }
    bool tracksWebsites() const;
    // The browsers whose front window's title names the site, as the page lists them.
    static QString readBrowsers();
    QString websitesReadText() const;
    QString websitesEmptyText() const;
    QString blockedNotice() const;
    UsageRowsModel *categories() const { return m_categories; }
    UsageRowsModel *chart() const { return m_chart; }
    UsageRowsModel *apps() const { return m_apps; }
    UsageRowsModel *sites() const { return m_sites; }

    Q_INVOKABLE void enableWebsiteTracking();
    Q_INVOKABLE void disableWebsiteTracking();
    // Bar widths of the share bar, in the order of `categories`, for a bar `width` wide.
    Q_INVOKABLE QVariantList barWidths(double width) const;

signals:
    void rangeChanged();
    void statusChanged();
    void figuresChanged();
    void websitesChanged();

private:
    void recompute();
    ScreenUsageTracker *tracker() const;

    QPointer<ScreenUsageTracker> m_tracker;
    QString m_range = QStringLiteral("Today");
    bool m_hasData = false;
    QStringList m_tiles = QStringList(6);
    QVariantList m_chartTicks;
    double m_chartMaximum = 1;
    QList<double> m_categorySeconds;
    double m_total = 0;
    UsageRowsModel *m_categories;
    UsageRowsModel *m_chart;
    UsageRowsModel *m_apps;
    UsageRowsModel *m_sites;
};
