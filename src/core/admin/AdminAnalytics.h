#pragma once

#include "AdminOverview.h"

// The Analytics page's Overview tab: four figures against the window before, with their series.
namespace AdminAnalytics {

// Active people, New sign-ups, Sign-ins, App activity.
QList<AdminOverview::Kpi> overviewKpis(const AdminData &data, AdminRange range);
// "Last 30 Days": the window phrase with every word capitalised, the charts' subtitle.
QString chartSubtitle(AdminRange range);

} // namespace AdminAnalytics
