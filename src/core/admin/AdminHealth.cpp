#include "AdminHealth.h"

#include "AdminFormat.h"

#include <algorithm>

namespace AdminHealth {

namespace {

const QString kNone = QStringLiteral("\u2013");

} // namespace

QList<Figure> figures(const AdminData &data)
{
    qint64 everyone = 0;
    for (const AdminData::Build &b : data.builds)
        everyone += b.users;
    // Reachability and timing are read apart: "Down" can stand over a measured time.
    return {
        {QStringLiteral("Update server"), data.updateServer.reachable ? QStringLiteral("Up") : QStringLiteral("Down"),
         data.updateServer.ms ? QString::number(*data.updateServer.ms) + QStringLiteral(" ms") : QStringLiteral("no answer"),
         data.updateServer.reachable ? Tint::Green : Tint::Red},
        {QStringLiteral("Database"), data.databaseOK ? QStringLiteral("Up") : QStringLiteral("Error"),
         data.databaseMs ? QStringLiteral("query took ") + QString::number(*data.databaseMs) + QStringLiteral(" ms") : QString(),
         data.databaseOK ? Tint::Green : Tint::Red},
        {QStringLiteral("Live version"), data.liveVersion.value_or(kNone),
         data.liveBuild ? QStringLiteral("build ") + QString::number(*data.liveBuild) : QString(), Tint::White},
        {QStringLiteral("On the live build"),
         QString::number(data.usersOnLiveBuild()) + QStringLiteral(" of ") + QString::number(everyone),
         QString::number(data.usersOnOldBuilds().size()) + QStringLiteral(" not updated"), Tint::White},
    };
}

QList<BuildBar> buildBars(const AdminData &data)
{
    const std::optional<QString> live = data.liveBuild ? std::optional<QString>(QString::number(*data.liveBuild)) : std::nullopt;
    QList<BuildBar> out;
    for (const AdminData::Build &b : data.builds)
        out.append({QStringLiteral("Build ") + b.build, b.users, live && b.build == *live});
    return out;
}

double chartHeight(qsizetype builds)
{
    return std::max(34.0 * double(builds), 120.0);
}

QList<Row> notUpdated(const AdminData &data)
{
    QList<Row> out;
    for (const AdminData::User &u : data.usersOnOldBuilds())
        out.append({AdminFormat::oneLine(u.email), QStringLiteral("build ") + AdminFormat::oneLine(u.usage->build.value_or(QString()))});
    return out;
}

QList<Row> whatsLive(const AdminData &data)
{
    return {
        {QStringLiteral("Version"), data.liveVersion.value_or(kNone)},
        {QStringLiteral("Build"), data.liveBuild ? QString::number(*data.liveBuild) : kNone},
        {QStringLiteral("What's new note"), data.liveNotes.value_or(kNone)},
        {QStringLiteral("Maintenance mode"), data.maintenanceMode ? QStringLiteral("On") : QStringLiteral("Off")},
    };
}

} // namespace AdminHealth
