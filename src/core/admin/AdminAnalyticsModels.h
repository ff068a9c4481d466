#pragma once

#include "AdminData.h"
#include "AdminPages.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

class AdminSnapshot;

// The faces of the Analytics page's four tabs. Each tab makes its own model while it is shown,
// so a tab not on screen computes nothing. A model works its figures out again when the snapshot
// changes (and, for the tabs that follow it, the chart window), and tells the view only when
// something it shows did change: a live refresh with the same figures redraws nothing.
//
// Lists go to the view as [{…}] maps; a figure card is
// {label, value, note, deltaText, deltaTone (green up, red down, muted), tint (white), spark}.
// Days are "yyyy-MM-dd" texts of the snapshot's calendar, so no time zone moves them.

// The page itself: its four tabs and the one selected, Overview each time the page is made.
class AdminAnalyticsPageModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
public:
    using QObject::QObject;
    static QStringList tabs();
    QString tab() const;
    // Only a tab's exact title selects it; any other text changes nothing.
    void setTab(const QString &title);

signals:
    void tabChanged();

private:
    AdminAnalyticsTab m_tab = AdminAnalyticsTab::Overview;
};

// The part every tab shares: the snapshot, the window, and telling the view only of changes.
class AdminAnalyticsTabModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int rangeDays READ rangeDays WRITE setRangeDays NOTIFY rangeDaysChanged)
    // Bumped each time the tab's figures change.
    Q_PROPERTY(int revision READ revision NOTIFY changed)
public:
    int rangeDays() const { return AdminRanges::days(m_range); }
    // Anything but 7 or 90 is a month, as the console reads a stored range.
    void setRangeDays(int days);
    int revision() const { return m_revision; }

signals:
    void rangeDaysChanged();
    void changed();

protected:
    AdminAnalyticsTabModel(AdminSnapshot *snapshot, bool followsRange, QObject *parent);
    // Works the tab's figures out from `data`; returns whether anything shown changed.
    virtual bool compute(const AdminData &data, AdminRange range) = 0;
    // Computes now (from the constructor of the most derived class) and on every change after.
    void start();
    AdminRange range() const { return m_range; }
    const AdminData &data() const;
    // Computes again and tells the view when something changed.
    void recompute();

    // Sets `field` to `value`; true when it was different.
    template <typename T> static bool assign(T &field, const T &value)
    {
        if (field == value)
            return false;
        field = value;
        return true;
    }

private:
    QPointer<AdminSnapshot> m_snapshot;
    bool m_followsRange;
    AdminRange m_range = AdminRange::Month;
    int m_revision = 0;
};

// --- Overview tab
class AdminAnalyticsOverviewModel : public AdminAnalyticsTabModel
{
    Q_OBJECT
    Q_PROPERTY(QVariantList kpis READ kpis NOTIFY changed)
    Q_PROPERTY(QString chartSubtitle READ chartSubtitle NOTIFY changed)
    Q_PROPERTY(int dayStride READ dayStride NOTIFY changed)
    // The window's days and their counts, oldest first.
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(QVariantList active READ active NOTIFY changed)
    Q_PROPERTY(QVariantList signups READ signups NOTIFY changed)
    Q_PROPERTY(QVariantList signIns READ signIns NOTIFY changed)
    // The accounts at the end of each day of the window.
    Q_PROPERTY(QVariantList accountDays READ accountDays NOTIFY changed)
    Q_PROPERTY(QVariantList accounts READ accounts NOTIFY changed)
public:
    explicit AdminAnalyticsOverviewModel(AdminSnapshot *snapshot, QObject *parent = nullptr);

    QVariantList kpis() const { return m_kpis; }
    QString chartSubtitle() const { return m_chartSubtitle; }
    int dayStride() const { return AdminRanges::dayStride(range()); }
    QVariantList days() const { return m_days; }
    QVariantList active() const { return m_active; }
    QVariantList signups() const { return m_signups; }
    QVariantList signIns() const { return m_signIns; }
    QVariantList accountDays() const { return m_accountDays; }
    QVariantList accounts() const { return m_accounts; }

protected:
    bool compute(const AdminData &data, AdminRange range) override;

private:
    QVariantList m_kpis;
    QString m_chartSubtitle;
    QVariantList m_days, m_active, m_signups, m_signIns, m_accountDays, m_accounts;
};

// --- Engagement tab
class AdminEngagementModel : public AdminAnalyticsTabModel
{
    Q_OBJECT
    Q_PROPERTY(QVariantList kpis READ kpis NOTIFY changed)
    Q_PROPERTY(int dayStride READ dayStride NOTIFY changed)
    // "App activity": the window's days and their session refreshes.
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(QVariantList refreshes READ refreshes NOTIFY changed)
    // "Days used" and "Last seen": the buckets' names and counts, and the one drawn grey.
    Q_PROPERTY(QStringList dayGroupLabels READ dayGroupLabels NOTIFY changed)
    Q_PROPERTY(QVariantList dayGroupCounts READ dayGroupCounts NOTIFY changed)
    Q_PROPERTY(QString dayGroupGrey READ dayGroupGrey NOTIFY changed)
    Q_PROPERTY(QStringList recencyLabels READ recencyLabels NOTIFY changed)
    Q_PROPERTY(QVariantList recencyCounts READ recencyCounts NOTIFY changed)
    Q_PROPERTY(QString recencyGrey READ recencyGrey NOTIFY changed)
    // "Most active people": [{id, email, daysText, barWidth}], at most eight; each bar measured
    // against `barArea`, the width the view gives the bars.
    Q_PROPERTY(QVariantList mostActive READ mostActive NOTIFY changed)
    Q_PROPERTY(double barArea READ barArea WRITE setBarArea NOTIFY barAreaChanged)
    Q_PROPERTY(QString mostActiveEmptyText READ mostActiveEmptyText CONSTANT)
public:
    explicit AdminEngagementModel(AdminSnapshot *snapshot, QObject *parent = nullptr);

    QVariantList kpis() const { return m_kpis; }
    int dayStride() const { return AdminRanges::dayStride(range()); }
    QVariantList days() const { return m_days; }
    QVariantList refreshes() const { return m_refreshes; }
    QStringList dayGroupLabels() const { return m_dayGroupLabels; }
    QVariantList dayGroupCounts() const { return m_dayGroupCounts; }
    QString dayGroupGrey() const { return m_dayGroupGrey; }
    QStringList recencyLabels() const { return m_recencyLabels; }
    QVariantList recencyCounts() const { return m_recencyCounts; }
    QString recencyGrey() const { return m_recencyGrey; }
    QVariantList mostActive() const { return m_mostActive; }
    double barArea() const { return m_barArea; }
    void setBarArea(double width);
    static QString mostActiveEmptyText();

signals:
    void barAreaChanged();

protected:
    bool compute(const AdminData &data, AdminRange range) override;

private:
    QVariantList m_kpis, m_days, m_refreshes, m_dayGroupCounts, m_recencyCounts, m_mostActive;
    QStringList m_dayGroupLabels, m_recencyLabels;
    QString m_dayGroupGrey, m_recencyGrey;
    double m_barArea = 0;
};

// --- Retention tab
class AdminRetentionModel : public AdminAnalyticsTabModel
{
    Q_OBJECT
    Q_PROPERTY(QVariantList kpis READ kpis NOTIFY changed)
    Q_PROPERTY(QStringList weekHeaders READ weekHeaders CONSTANT)
    // [{id, date ("Mar 3"), size, cells: [{text, opacity}]}], oldest week first.
    Q_PROPERTY(QVariantList cohorts READ cohorts NOTIFY changed)
    Q_PROPERTY(QString note READ note CONSTANT)
public:
    static constexpr int kCohorts = 8;
    static constexpr int kWeeksAfter = 4;

    explicit AdminRetentionModel(AdminSnapshot *snapshot, QObject *parent = nullptr);

    QVariantList kpis() const { return m_kpis; }
    static QStringList weekHeaders();
    QVariantList cohorts() const { return m_cohorts; }
    static QString note();

protected:
    bool compute(const AdminData &data, AdminRange range) override;

private:
    QVariantList m_kpis, m_cohorts;
};

// --- Feedback tab
// The messages, one row per entry in the reply's order. The list has no bound, so the view
// makes rows only for those in sight; a refresh that only adds newer entries at the top inserts
// them, one that only changes rows in place updates those, and anything else starts over.
class AdminFeedbackListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { EmailRole = Qt::UserRole + 1, HasRatingRole, StarsRole, StarsLabelRole, DetailsRole, MessageRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setEntries(const QList<AdminData::Feedback> &entries);

private:
    struct Row
    {
        QString key; // what identifies an entry, which has no id of its own
        QString email;
        bool hasRating = false;
        QString stars, starsLabel, details, message;
        bool operator==(const Row &) const = default;
    };
    static Row rowOf(const AdminData::Feedback &entry);

    QList<Row> m_rows;
};

class AdminFeedbackModel : public AdminAnalyticsTabModel
{
    Q_OBJECT
    // [{label, value, note, deltaText, deltaTone, tint, spark}], three cards.
    Q_PROPERTY(QVariantList kpis READ kpis NOTIFY changed)
    // The counts of 1 to 5 stars.
    Q_PROPERTY(QVariantList ratingCounts READ ratingCounts NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *messages READ messages CONSTANT)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
public:
    explicit AdminFeedbackModel(AdminSnapshot *snapshot, QObject *parent = nullptr);

    QVariantList kpis() const { return m_kpis; }
    QVariantList ratingCounts() const { return m_ratingCounts; }
    QAbstractItemModel *messages() { return &m_messages; }
    int messageCount() const { return m_messages.rowCount(); }
    static QString emptyText();

protected:
    bool compute(const AdminData &data, AdminRange range) override;

private:
    QVariantList m_kpis, m_ratingCounts;
    AdminFeedbackListModel m_messages;
};
