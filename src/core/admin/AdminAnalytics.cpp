#include "AdminAnalytics.h"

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

} // namespace AdminAnalytics
