#pragma once

#include "AdminData.h"
#include "AdminPages.h"

#include <QString>

// The AI & Usage page: the free plan's two meters, the figures and the rows the database holds.
namespace AdminUsage {

constexpr double kDatabaseLimitMB = 500;
constexpr double kMonthlyActiveLimit = 50000;

struct Figure
{
    QString label;
    QString value;
    QString note;
};
QList<Figure> figures(const AdminData &data, AdminRange range);

struct Meter
{
    QString label;
    QString amount; // "123.4 of 500 MB", "37 of 50,000"
    double fraction = 0; // used over limit, at most 1
    bool warning = false; // above 0.8: amber
};
// Database, then monthly active people.
QList<Meter> meters(const AdminData &data);
// The filled part of a track `trackWidth` wide: never narrower than the bar is high (6).
double fillWidth(double fraction, double trackWidth);

struct Row
{
    QString label;
    QString value;
};
QList<Row> rowsStored(const AdminData &data);

QString aiNote();

} // namespace AdminUsage
