#include "AdminSecurity.h"

#include "AdminFormat.h"

#include <algorithm>

namespace AdminSecurity {

qint64 sessions(const AdminData::User &user)
{
    return user.usage ? user.usage->liveSessions : 0;
}

QList<Check> checks(const AdminData &data)
{
    QStringList off;
    for (const AdminData::Table &t : data.security.tables) {
        if (!t.rls)
            off.append(t.name);
    }
    qint64 largest = 0;
    for (const AdminData::User &u : data.users)
        largest = std::max(largest, sessions(u));
    const qint64 many = data.manySessionUsers().size();
    const bool open = !data.security.exposedFunctions.isEmpty();
    return {
        {QStringLiteral("Row Level Security on every table"),
         off.isEmpty() ? QString::number(data.security.tables.size()) + QStringLiteral(" tables, all protected")
                       : QStringLiteral("Off for ") + off.join(QStringLiteral(", ")),
         off.isEmpty()},
        {QStringLiteral("No server functions open to app users"),
         open ? data.security.exposedFunctions.join(QStringLiteral(", "))
              : QStringLiteral("Privileged functions run for the server only"),
         !open},
        {QStringLiteral("Admin data checked on the server"),
         QStringLiteral("This console's data comes from admin-overview, which refuses anyone not in public.admins"), true},
        {QStringLiteral("No account signed in on more than 5 computers"),
         many == 0 ? QStringLiteral("Largest is ") + QString::number(largest)
                   : QString::number(many) + QStringLiteral(" account(s) over 5"),
         many == 0},
    };
}

QList<Figure> figures(const AdminData &data)
{
    const QList<Check> all = checks(data);
    const qint64 passing = std::count_if(all.cbegin(), all.cend(), [](const Check &c) { return c.ok; });
    return {
        {QStringLiteral("Checks passing"), QString::number(passing) + QStringLiteral(" of ") + QString::number(all.size()),
         QString(), passing == all.size()},
        {QStringLiteral("Two-factor on"), QString::number(data.twoFactorUsers),
         AdminFormat::percent(data.twoFactorUsers, data.users.size()) + QStringLiteral(" of accounts"), false},
        {QStringLiteral("Signed-in sessions"), QString::number(data.liveSessions), QStringLiteral("across all computers"), false},
        {QStringLiteral("Admins"), QString::number(data.security.adminIDs.size()), QStringLiteral("listed in public.admins"), false},
    };
}

QList<SessionRow> mostSignedIn(const AdminData &data)
{
    QList<SessionRow> out;
    for (const AdminData::User &u : data.users) {
        const qint64 n = sessions(u);
        if (n > 0)
            out.append({u, n, n > 5});
    }
    std::stable_sort(out.begin(), out.end(), [](const SessionRow &a, const SessionRow &b) { return a.sessions > b.sessions; });
    return out.mid(0, 8);
}

QList<LookAtRow> accountsToLookAt(const AdminData &data)
{
    QList<LookAtRow> out;
    for (const AdminData::User &u : data.users) {
        QStringList reasons;
        if (!u.confirmed)
            reasons.append(QStringLiteral("unconfirmed"));
        if (!u.lastSeen)
            reasons.append(QStringLiteral("never signed in"));
        if (!reasons.isEmpty())
            out.append({u, reasons.join(QStringLiteral(" \u00B7 "))});
    }
    return out;
}

} // namespace AdminSecurity
