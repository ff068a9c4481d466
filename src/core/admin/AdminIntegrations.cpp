#include "AdminIntegrations.h"

#include "AdminFormat.h"
#include "foundation/PrintfFigure.h"

namespace AdminIntegrations {

namespace {

const QString kNone = QStringLiteral("\u2013");
const QString kDot = QStringLiteral(" \u00B7 ");

Card signIn(const AdminData &data, const QString &title, const QString &provider, const QString &note)
{
    const AdminData::Method *m = nullptr;
    for (const AdminData::Method &candidate : data.methods) {
        if (candidate.provider == provider) {
            m = &candidate;
            break;
        }
    }
    Card card{title, note, m ? Status::Good : Status::Neutral, m ? QStringLiteral("Working") : QStringLiteral("Unused"), {}};
    card.lines = {
        {QStringLiteral("Accounts"), QString::number(m ? m->accounts : 0)},
        {QStringLiteral("New in the last 30 days"), QString::number(m ? m->newLast30 : 0)},
        {QStringLiteral("Last used"), AdminFormat::relative(m ? m->lastUsed : std::nullopt, data.now())},
    };
    return card;
}

} // namespace

QList<Card> cards(const AdminData &data)
{
    Card google = signIn(data, QStringLiteral("Google sign-in"), QStringLiteral("google"),
                         QStringLiteral("OAuth through Supabase with PKCE. New Google accounts go through the consent "
                                        "screen first."));
    Card email = signIn(data, QStringLiteral("Email sign-in & codes"), QStringLiteral("email"),
                        QStringLiteral("Password plus a 6-digit email code. Unconfirmed accounts started sign-up but "
                                       "never entered the code."));
    email.lines.append({QStringLiteral("Unconfirmed accounts"), QString::number(data.unconfirmed), data.unconfirmed > 0});

    QStringList live;
    if (data.liveVersion)
        live.append(*data.liveVersion);
    if (data.liveBuild)
        live.append(QStringLiteral("build ") + QString::number(*data.liveBuild));
    const AdminData::Endpoint &server = data.updateServer;
    // A build without an update site names no host rather than an empty one.
    const QString served = data.updateHost().isEmpty()
        ? QStringLiteral("Signed version.json and archive")
        : data.updateHost() + kDot + QStringLiteral("signed version.json and archive");
    Card update{QStringLiteral("Update server"),
                served,
                server.reachable ? Status::Good : Status::Bad,
                server.reachable ? QStringLiteral("Up") : QStringLiteral("Down"),
                {{QStringLiteral("Response"),
                  server.ms ? QString::number(*server.ms) + QStringLiteral(" ms") : QStringLiteral("no answer")},
                 {QStringLiteral("HTTP status"), server.status ? QString::number(*server.status) : kNone},
                 {QStringLiteral("Live version"), live.join(kDot)},
                 {QStringLiteral("Maintenance mode"), data.maintenanceMode ? QStringLiteral("On") : QStringLiteral("Off"),
                  data.maintenanceMode}}};

    qint64 protectedTables = 0;
    for (const AdminData::Table &t : data.security.tables)
        protectedTables += t.rls;
    Card backend{QStringLiteral("Supabase"),
                 QStringLiteral("Accounts, database and the admin function"),
                 data.databaseOK ? Status::Good : Status::Bad,
                 data.databaseOK ? QStringLiteral("Up") : QStringLiteral("Error"),
                 {{QStringLiteral("Analytics query"),
                   data.databaseMs ? QString::number(*data.databaseMs) + QStringLiteral(" ms") : kNone},
                  {QStringLiteral("Database size"), printfFixed(data.database.sizeMB, 1) + QStringLiteral(" MB of 500 MB")},
                  {QStringLiteral("Signed-in sessions"), QString::number(data.liveSessions)},
                  {QStringLiteral("Tables with Row Level Security"),
                   QString::number(protectedTables) + QStringLiteral(" of ") + QString::number(data.security.tables.size())}}};
    return {google, email, update, backend};
}

QString localTitle()
{
    return QStringLiteral("On students' computers only");
}

QString localSubtitle()
{
    return QStringLiteral("These connect from each computer with the student's own access; the server never sees them");
}

QList<LocalRow> localRows()
{
    return {
        {QStringLiteral("Canvas"), QStringLiteral("Student's own Canvas link or token, in their keyring")},
        {QStringLiteral("Claude / Gemini (AI)"), QStringLiteral("Student's own API key, 18+ only")},
        {QStringLiteral("Calendars and reminders"), QStringLiteral("Calendar folders on that computer")},
        {QStringLiteral("YouTube video checks"), QStringLiteral("Public oEmbed lookups of title and channel")},
    };
}

} // namespace AdminIntegrations
