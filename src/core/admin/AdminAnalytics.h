#pragma once

#include "AdminOverview.h"

// The Analytics page's Overview tab: four figures against the window before, with their series.
namespace AdminAnalytics {

// Active people, New sign-ups, Sign-ins, App activity.
QList<AdminOverview::Kpi> overviewKpis(const AdminData &data, AdminRange range);
// "Last 30 Days": the window phrase with every word capitalised, the charts' subtitle.
QString chartSubtitle(AdminRange range);

// --- Engagement tab
// Average active per day, Weekly ÷ monthly, Came back, One day only.
QList<AdminOverview::Kpi> engagementKpis(const AdminData &data, AdminRange range);
// The bucket drawn grey in each chart: "Never used" for days used, "Never" for last seen.
bool isGreyBucket(const QString &label);

struct RankedRow
{
    AdminData::User user;
    qint64 days = 0;
    QString daysText; // "12 days"
    double barWidth = 0;
};
// The eight most active people, each bar in proportion to the first's, never under 4 points.
QList<RankedRow> mostActive(const AdminData &data, double areaWidth);

// --- Retention tab
// Came back on a second day, Tried it once, Never used it.
QList<AdminOverview::Kpi> retentionKpis(const AdminData &data);

struct CohortCell
{
    QString text; // "", "–" or "13%"
    double opacity = 0; // of the teal tile behind it
};
// One cell of the cohort table; an empty cohort draws no tile and no text.
CohortCell cohortCell(const std::optional<double> &share, bool emptyCohort);

} // namespace AdminAnalytics
