#pragma once

#include "AdminData.h"
#include "AdminFormat.h"
#include "AdminPages.h"

#include <QList>
#include <QString>
#include <optional>

// What the Overview page shows, worked out from one snapshot and the chart window: the six
// figures, the integration lines, the alert and activity lists and the four route tiles.
namespace AdminOverview {

enum class Tint { White, Green, Red };
enum class Status { Good, Warning, Bad, Neutral };

struct Kpi
{
    QString label;
    QString value;
    QString note;
    std::optional<QString> delta; // the change against the window before, when the figure has one
    AdminFormat::Trend trend = AdminFormat::Trend::Flat;
    QList<qint64> spark; // drawn when it holds two values or more
    Tint tint = Tint::White;
};

struct HealthLine
{
    QString title;
    Status status = Status::Neutral;
    QString detail;
};

struct Route
{
    AdminPage page = AdminPage::Overview;
    QString text;
};

QList<Kpi> kpis(const AdminData &data, AdminRange range);
// "the 30 days before".
QString comparisonText(AdminRange range);
// "Last 30 Days, with the 30 days before dashed for comparison".
QString chartSubtitle(AdminRange range);
QList<HealthLine> health(const AdminData &data);
// "Nothing right now" or "3 item(s), most serious first"; all alerts are counted.
QString attentionSubtitle(const AdminData &data);
// At most six alerts and six events, in their list order.
QList<AdminData::Alert> attention(const AdminData &data);
QList<AdminData::Event> recentActivity(const AdminData &data);
QList<Route> routes(const AdminData &data);

} // namespace AdminOverview
