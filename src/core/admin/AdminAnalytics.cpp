#include "AdminAnalytics.h"

#include "foundation/PrintfFigure.h"
#include "foundation/Rounding.h"

#include <algorithm>

namespace AdminAnalytics {

namespace {

AdminOverview::Kpi compared(const QString &label, qint64 now, qint64 before, QList<qint64> spark)
{
    AdminOverview::Kpi k;
    k.label = label;
    k.value = QString::number(now);
    k.note = QStringLiteral("vs ") + QString::number(before) + QStringLiteral(" the period before");
    k.delta = AdminFormat::deltaText(double(now), double(before));
    k.trend = AdminFormat::deltaTrend(double(now), double(before));
    k.spark = std::move(spark);
    return k;
}

} // namespace

QList<AdminOverview::Kpi> overviewKpis(const AdminData &data, AdminRange range)
{
    const qint64 n = AdminRanges::days(range);
    QList<qint64> active, signups, signIns, refreshes;
    for (const AdminData::Day &d : data.days(n, 0)) {
        active.append(d.active);
        signups.append(d.signups);
        signIns.append(d.signIns);
        refreshes.append(d.refreshes);
    }
    return {
        compared(QStringLiteral("Active people"), data.activePeople(n, 0), data.activePeople(n, 1), active),
        compared(QStringLiteral("New sign-ups"), data.signups(n, 0), data.signups(n, 1), signups),
        compared(QStringLiteral("Sign-ins"), data.signIns(n, 0), data.signIns(n, 1), signIns),
        compared(QStringLiteral("App activity"), data.refreshes(n, 0), data.refreshes(n, 1), refreshes),
    };
}

QString chartSubtitle(AdminRange range)
{
    return QStringLiteral("Last %1 Days").arg(AdminRanges::days(range));
}

QList<AdminOverview::Kpi> engagementKpis(const AdminData &data, AdminRange range)
{
    auto figure = [](const QString &label, const QString &value, const QString &note) {
        AdminOverview::Kpi k;
        k.label = label;
        k.value = value;
        k.note = note;
        return k;
    };
    return {
        figure(QStringLiteral("Average active per day"),
               printfFixed(data.averageDailyActive(AdminRanges::days(range)), 1), AdminRanges::windowText(range)),
        figure(QStringLiteral("Weekly \u00F7 monthly"), AdminFormat::percent(data.weeklyActive, data.monthlyActive),
               QStringLiteral("of this month's people used it this week")),
        figure(QStringLiteral("Came back"), QString::number(data.returningUsers), QStringLiteral("used it on 2 or more days")),
        figure(QStringLiteral("One day only"), QString::number(data.oneDayUsers), QStringLiteral("tried it once")),
    };
}

bool isGreyBucket(const QString &label)
{
    return label == u"Never used" || label == u"Never";
}

QList<RankedRow> mostActive(const AdminData &data, double areaWidth)
{
    const QList<AdminData::User> people = data.mostActive(8);
    const qint64 top = std::max<qint64>(1, people.isEmpty() || !people.first().usage ? 1 : people.first().usage->activeDays);
    QList<RankedRow> out;
    for (const AdminData::User &u : people) {
        const qint64 days = u.usage ? u.usage->activeDays : 0;
        out.append(
            {u, days, QString::number(days) + QStringLiteral(" days"), std::max(4.0, areaWidth * double(days) / double(top))});
    }
    return out;
}

QList<AdminOverview::Kpi> retentionKpis(const AdminData &data)
{
    const qint64 total = data.users.size();
    auto figure = [](const QString &label, const QString &value, const QString &note) {
        AdminOverview::Kpi k;
        k.label = label;
        k.value = value;
        k.note = note;
        return k;
    };
    return {
        figure(QStringLiteral("Came back on a second day"), AdminFormat::percent(data.returningUsers, total),
               QString::number(data.returningUsers) + QStringLiteral(" of ") + QString::number(total) + QStringLiteral(" accounts")),
        figure(QStringLiteral("Tried it once"), AdminFormat::percent(data.oneDayUsers, total),
               QString::number(data.oneDayUsers) + QStringLiteral(" accounts")),
        figure(QStringLiteral("Never used it"), QString::number(std::max<qint64>(0, total - data.returningUsers - data.oneDayUsers)),
               QStringLiteral("made an account only")),
    };
}

CohortCell cohortCell(const std::optional<double> &share, bool emptyCohort)
{
    if (emptyCohort)
        return {QString(), 0};
    if (!share)
        return {QStringLiteral("\u2013"), 0.08};
    return {QString::number(roundHalfAwayFromZero(*share * 100.0)) + u'%', 0.08 + 0.6 * *share};
}

} // namespace AdminAnalytics
