#pragma once

#include "AdminData.h"

#include <QString>

// The System Health page: the two probes, the live release, the builds in use and who has not
// updated yet.
namespace AdminHealth {

enum class Tint { White, Green, Red };

struct Figure
{
    QString label;
    QString value;
    QString note;
    Tint tint = Tint::White;
};
QList<Figure> figures(const AdminData &data);

struct BuildBar
{
    QString category; // "Build 412"
    qint64 people = 0;
    bool live = false; // teal for the live build's exact text, amber otherwise
};
QList<BuildBar> buildBars(const AdminData &data);
// 34 points a build, at least 120.
double chartHeight(qsizetype builds);

struct Row
{
    QString label;
    QString value;
};
// "build 411" beside each account on an older build.
QList<Row> notUpdated(const AdminData &data);
// Version, Build, What's new note, Maintenance mode.
QList<Row> whatsLive(const AdminData &data);

} // namespace AdminHealth
