#include "AdminAnalyticsModels.h"

#include "AdminAnalytics.h"
#include "AdminChartModel.h"
#include "AdminFeedback.h"
#include "AdminFormat.h"
#include "AdminSnapshot.h"
#include "AdminTone.h"

namespace {

QVariantList numbers(const QList<qint64> &values)
{
    QVariantList out;
    out.reserve(values.size());
    for (qint64 v : values)
        out.append(v);
    return out;
}

QVariantMap card(const QString &label, const QString &value, const QString &note, const QString &deltaText = {},
                 AdminFormat::Trend trend = AdminFormat::Trend::Flat, const QList<qint64> &spark = {})
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("note"), note},
            {QStringLiteral("deltaText"), deltaText},
            {QStringLiteral("deltaTone"), int(AdminTone::ofTrend(trend))},
            {QStringLiteral("tint"), int(AdminTone::Tone::White)},
            {QStringLiteral("spark"), numbers(spark)}};
}

QVariantList cards(const QList<AdminOverview::Kpi> &kpis)
{
    QVariantList out;
    for (const AdminOverview::Kpi &k : kpis)
        out.append(card(k.label, k.value, k.note, k.delta.value_or(QString()), k.trend, k.spark));
    return out;
}

// The calendar date of a snapshot day; the snapshot's days are local midnights of its zone.
QString dayText(const QDateTime &day)
{
    return day.date().toString(Qt::ISODate);
}

QString greyOf(const QList<AdminData::Bucket> &buckets)
{
    for (const AdminData::Bucket &b : buckets)
        if (AdminAnalytics::isGreyBucket(b.label))
            return b.label;
    return {};
}

} // namespace

// --- The page

QStringList AdminAnalyticsPageModel::tabs()
{
    QStringList out;
    for (AdminAnalyticsTab t : AdminPages::tabs())
        out.append(AdminPages::tabTitle(t));
    return out;
}

QString AdminAnalyticsPageModel::tab() const
{
    return AdminPages::tabTitle(m_tab);
}

void AdminAnalyticsPageModel::setTab(const QString &title)
{
    const std::optional<AdminAnalyticsTab> tab = AdminPages::tabFromTitle(title);
    if (!tab || *tab == m_tab)
        return;
    m_tab = *tab;
    emit tabChanged();
}

// --- Shared

AdminAnalyticsTabModel::AdminAnalyticsTabModel(AdminSnapshot *snapshot, bool followsRange, QObject *parent)
    : QObject(parent), m_snapshot(snapshot), m_followsRange(followsRange)
{}

void AdminAnalyticsTabModel::start()
{
    if (m_snapshot)
        connect(m_snapshot, &AdminSnapshot::changed, this, &AdminAnalyticsTabModel::recompute);
    compute(data(), m_range);
}

const AdminData &AdminAnalyticsTabModel::data() const
{
    static const AdminData empty;
    return m_snapshot ? m_snapshot->data() : empty;
}

void AdminAnalyticsTabModel::setRangeDays(int days)
{
    const AdminRange range = AdminRanges::fromStored(days);
    if (range == m_range)
        return;
    m_range = range;
    emit rangeDaysChanged();
    // A tab that covers the whole reply has nothing to redo for another window.
    if (m_followsRange)
        recompute();
}

void AdminAnalyticsTabModel::recompute()
{
    if (compute(data(), m_range)) {
        ++m_revision;
        emit changed();
    }
}

// --- Overview tab

AdminAnalyticsOverviewModel::AdminAnalyticsOverviewModel(AdminSnapshot *snapshot, QObject *parent)
    : AdminAnalyticsTabModel(snapshot, true, parent)
{
    start();
}

bool AdminAnalyticsOverviewModel::compute(const AdminData &data, AdminRange range)
{
    const qint64 n = AdminRanges::days(range);
    QVariantList days, active, signups, signIns, accountDays, accounts;
    for (const AdminData::Day &d : data.days(n, 0)) {
        days.append(dayText(d.day));
        active.append(d.active);
        signups.append(d.signups);
        signIns.append(d.signIns);
    }
    for (const AdminData::DayCount &c : data.cumulativeAccounts(n)) {
        accountDays.append(dayText(c.day));
        accounts.append(c.count);
    }
    bool any = assign(m_kpis, cards(AdminAnalytics::overviewKpis(data, range)));
    any |= assign(m_chartSubtitle, AdminAnalytics::chartSubtitle(range));
    any |= assign(m_days, days);
    any |= assign(m_active, active);
    any |= assign(m_signups, signups);
    any |= assign(m_signIns, signIns);
    any |= assign(m_accountDays, accountDays);
    any |= assign(m_accounts, accounts);
    return any;
}

// --- Engagement tab

AdminEngagementModel::AdminEngagementModel(AdminSnapshot *snapshot, QObject *parent)
    : AdminAnalyticsTabModel(snapshot, true, parent)
{
    start();
}

QString AdminEngagementModel::mostActiveEmptyText()
{
    return QStringLiteral("No activity recorded yet.");
}

void AdminEngagementModel::setBarArea(double width)
{
    if (qFuzzyCompare(width + 1, m_barArea + 1))
        return;
    m_barArea = width;
    emit barAreaChanged();
    recompute();
}

bool AdminEngagementModel::compute(const AdminData &data, AdminRange range)
{
    const qint64 n = AdminRanges::days(range);
    QVariantList days, refreshes;
    for (const AdminData::Day &d : data.days(n, 0)) {
        days.append(dayText(d.day));
        refreshes.append(d.refreshes);
    }
    QStringList groupLabels, recencyLabels;
    QVariantList groupCounts, recencyCounts;
    const QList<AdminData::Bucket> groups = data.activeDayGroups(), recency = data.recency();
    for (const AdminData::Bucket &b : groups) {
        groupLabels.append(b.label);
        groupCounts.append(b.count);
    }
    for (const AdminData::Bucket &b : recency) {
        recencyLabels.append(b.label);
        recencyCounts.append(b.count);
    }
    QVariantList ranked;
    for (const AdminAnalytics::RankedRow &r : AdminAnalytics::mostActive(data, m_barArea))
        ranked.append(QVariantMap{{QStringLiteral("id"), r.user.id},
                                  {QStringLiteral("email"), AdminFormat::oneLine(r.user.email)},
                                  {QStringLiteral("daysText"), r.daysText},
                                  {QStringLiteral("barWidth"), r.barWidth}});

    bool any = assign(m_kpis, cards(AdminAnalytics::engagementKpis(data, range)));
    any |= assign(m_days, days);
    any |= assign(m_refreshes, refreshes);
    any |= assign(m_dayGroupLabels, groupLabels);
    any |= assign(m_dayGroupCounts, groupCounts);
    any |= assign(m_dayGroupGrey, greyOf(groups));
    any |= assign(m_recencyLabels, recencyLabels);
    any |= assign(m_recencyCounts, recencyCounts);
    any |= assign(m_recencyGrey, greyOf(recency));
    any |= assign(m_mostActive, ranked);
    return any;
}

// --- Retention tab

AdminRetentionModel::AdminRetentionModel(AdminSnapshot *snapshot, QObject *parent)
    : AdminAnalyticsTabModel(snapshot, false, parent)
{
    start();
}

QStringList AdminRetentionModel::weekHeaders()
{
    QStringList out;
    for (int w = 0; w <= kWeeksAfter; ++w)
        out.append(QStringLiteral("Week %1").arg(w));
    return out;
}

QString AdminRetentionModel::note()
{
    return QStringLiteral("Week 0 is the week they signed up. Active means the app refreshed their sign-in that week.");
}

bool AdminRetentionModel::compute(const AdminData &data, AdminRange)
{
    QVariantList cohorts;
    for (const AdminData::Cohort &c : data.cohorts(kCohorts, kWeeksAfter)) {
        QVariantList cells;
        for (const std::optional<double> &share : c.weeks) {
            const AdminAnalytics::CohortCell cell = AdminAnalytics::cohortCell(share, c.size == 0);
            cells.append(QVariantMap{{QStringLiteral("text"), cell.text}, {QStringLiteral("opacity"), cell.opacity}});
        }
        cohorts.append(QVariantMap{{QStringLiteral("id"), dayText(c.id)},
                                   {QStringLiteral("date"), AdminChartModel::dayLabel(c.id)},
                                   {QStringLiteral("size"), QString::number(c.size)},
                                   {QStringLiteral("cells"), cells}});
    }
    bool any = assign(m_kpis, cards(AdminAnalytics::retentionKpis(data)));
    any |= assign(m_cohorts, cohorts);
    return any;
}

// --- Feedback tab

int AdminFeedbackListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AdminFeedbackListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case EmailRole:
        return r.email;
    case HasRatingRole:
        return r.hasRating;
    case StarsRole:
        return r.stars;
    case StarsLabelRole:
        return r.starsLabel;
    case DetailsRole:
        return r.details;
    case MessageRole:
        return r.message;
    default:
        return {};
    }
}

QHash<int, QByteArray> AdminFeedbackListModel::roleNames() const
{
    return {{EmailRole, "email"},           {HasRatingRole, "hasRating"}, {StarsRole, "stars"},
            {StarsLabelRole, "starsLabel"}, {DetailsRole, "details"},     {MessageRole, "message"}};
}

AdminFeedbackListModel::Row AdminFeedbackListModel::rowOf(const AdminData::Feedback &entry)
{
    Row r;
    r.email = AdminFormat::oneLine(entry.email);
    r.hasRating = entry.rating.has_value();
    if (entry.rating) {
        r.stars = AdminFeedback::stars(*entry.rating);
        r.starsLabel = AdminFeedback::starsLabel(*entry.rating);
    }
    r.details = AdminFeedback::details(entry);
    r.message = entry.message;
    r.key = entry.email + u'\x1f' + (entry.date ? entry.date->toString(Qt::ISODateWithMs) : QString()) + u'\x1f' + entry.message;
    return r;
}

void AdminFeedbackListModel::setEntries(const QList<AdminData::Feedback> &entries)
{
    QList<Row> rows;
    rows.reserve(entries.size());
    for (const AdminData::Feedback &e : entries)
        rows.append(rowOf(e));
    if (rows == m_rows)
        return;

    auto sameKeys = [](const QList<Row> &a, qsizetype aFrom, const QList<Row> &b, qsizetype bFrom, qsizetype n) {
        for (qsizetype i = 0; i < n; ++i)
            if (a[aFrom + i].key != b[bFrom + i].key)
                return false;
        return true;
    };
    const qsizetype oldCount = m_rows.size(), newCount = rows.size();
    if (newCount == oldCount && sameKeys(rows, 0, m_rows, 0, newCount)) {
        // The same entries: only the rows that read differently are told.
        for (qsizetype i = 0; i < newCount; ++i) {
            if (rows[i] == m_rows[i])
                continue;
            m_rows[i] = rows[i];
            emit dataChanged(index(int(i)), index(int(i)));
        }
        return;
    }
    if (newCount > oldCount && sameKeys(rows, newCount - oldCount, m_rows, 0, oldCount)) {
        // Newer entries at the top, the rest as they were.
        const qsizetype added = newCount - oldCount;
        beginInsertRows({}, 0, int(added - 1));
        m_rows = rows;
        endInsertRows();
        return;
    }
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

AdminFeedbackModel::AdminFeedbackModel(AdminSnapshot *snapshot, QObject *parent) : AdminAnalyticsTabModel(snapshot, false, parent)
{
    start();
}

QString AdminFeedbackModel::emptyText()
{
    return AdminFeedback::emptyText();
}

bool AdminFeedbackModel::compute(const AdminData &data, AdminRange)
{
    QVariantList figures;
    for (const AdminFeedback::Figure &f : AdminFeedback::figures(data))
        figures.append(card(f.label, f.value, f.note));
    QVariantList counts;
    for (const AdminData::StarCount &c : data.ratingCounts())
        counts.append(c.count);
    const int before = m_messages.rowCount();
    m_messages.setEntries(data.feedback);
    bool any = assign(m_kpis, figures);
    any |= assign(m_ratingCounts, counts);
    any |= before != m_messages.rowCount();
    return any;
}
