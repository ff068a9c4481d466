#include "AdminSettings.h"

#include "AdminFormat.h"

namespace AdminSettings {

QList<Line> adminAccounts(const AdminData &data)
{
    QList<Line> out;
    const QDateTime now = data.now();
    for (const AdminData::User &u : data.users) {
        if (u.isAdmin)
            out.append({AdminFormat::oneLine(u.email), QStringLiteral("last seen ") + AdminFormat::relative(u.lastSeen, now)});
    }
    return out;
}

QList<Line> explanations()
{
    return {
        {QStringLiteral("Active"),
         QStringLiteral("An account is active on a day when the app refreshed its sign-in that day (it does this while open).")},
        {QStringLiteral("App activity"), QStringLiteral("The number of those refreshes. It rises with how long Sarvel stays open.")},
        {QStringLiteral("Sign-ins"), QStringLiteral("New sessions started on a computer (signing in, or a new computer).")},
        {QStringLiteral("Build"), QStringLiteral("Read from the app version each computer reports when it signs in.")},
        {QStringLiteral("Comparisons"), QStringLiteral("Each period is compared with the same number of days just before it.")},
        {QStringLiteral("Health"),
         QStringLiteral("The update server and database are timed by the admin function on each refresh.")},
    };
}

} // namespace AdminSettings
