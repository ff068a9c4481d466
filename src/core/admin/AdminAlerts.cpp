#include "AdminData.h"
#include "AdminFormat.h"

#include <algorithm>

QList<AdminData::Alert> AdminData::alerts() const
{
    using Level = Alert::Level;
    QList<Alert> out;

    if (!updateServer.reachable) {
        out.append({QStringLiteral("update"), Level::Critical, QStringLiteral("Update server isn't answering"),
                    // A build without an update site names the manifest alone, not "/version.json".
                    m_context.updateHost.isEmpty()
                        ? QStringLiteral("version.json didn't respond, so nobody can update.")
                        : m_context.updateHost + QStringLiteral("/version.json didn't respond, so nobody can update."),
                    AdminPage::Health});
    }
    if (!databaseOK) {
        out.append({QStringLiteral("db"), Level::Critical, QStringLiteral("Analytics query failed"),
                    QStringLiteral("admin_analytics() returned an error; numbers below may be missing."), AdminPage::Health});
    }
    QStringList unprotected;
    for (const Table &t : security.tables) {
        if (!t.rls)
            unprotected.append(t.name);
    }
    if (!unprotected.isEmpty()) {
        out.append({QStringLiteral("rls"), Level::Critical, QStringLiteral("Row Level Security is off"),
                    QStringLiteral("Turn it on for: ") + unprotected.join(QStringLiteral(", ")) + u'.', AdminPage::Security});
    }
    if (!security.exposedFunctions.isEmpty()) {
        out.append({QStringLiteral("fn"), Level::Critical, QStringLiteral("Server functions open to app users"),
                    security.exposedFunctions.join(QStringLiteral(", ")), AdminPage::Security});
    }
    if (maintenanceMode) {
        out.append({QStringLiteral("maint"), Level::Warning, QStringLiteral("Maintenance mode is on"),
                    QStringLiteral("The app tells everyone Sarvel is under maintenance."), AdminPage::Health});
    }
    const qint64 shared = manySessionUsers().size();
    if (shared > 0) {
        out.append({QStringLiteral("sessions"), Level::Warning,
                    QString::number(shared) + QStringLiteral(" account(s) signed in on more than 5 computers"),
                    QStringLiteral("Could be shared accounts. Check them in Security."), AdminPage::Security});
    }
    const QDateTime weekAgo = now().addSecs(-604800);
    const qint64 low = std::count_if(feedback.cbegin(), feedback.cend(),
                                     [&](const Feedback &f) { return f.rating && *f.rating <= 2 && f.date && *f.date > weekAgo; });
    if (low > 0) {
        out.append({QStringLiteral("ratings"), Level::Warning, QString::number(low) + QStringLiteral(" low rating(s) this week"),
                    QStringLiteral("Read what they said in Analytics \u203A Feedback."), AdminPage::Analytics});
    }
    if (database.sizeMB > 400) {
        out.append({QStringLiteral("dbsize"), Level::Warning,
                    QStringLiteral("Database is ") + AdminFormat::wholeNumber(database.sizeMB) + QStringLiteral(" MB of 500 MB"),
                    QStringLiteral("The free plan pauses writes at 500 MB."), AdminPage::Usage});
    }
    const qint64 old = usersOnOldBuilds().size();
    if (old > 0) {
        qint64 everyone = 0;
        for (const Build &b : builds)
            everyone += b.users;
        out.append(
            {QStringLiteral("builds"), Level::Info,
             QString::number(old) + QStringLiteral(" of ") + QString::number(everyone) + QStringLiteral(" people haven't updated"),
             QStringLiteral("They last signed in on an older build."), AdminPage::Health});
    }
    if (unconfirmed > 0) {
        out.append({QStringLiteral("unconfirmed"), Level::Info,
                    QString::number(unconfirmed) + QStringLiteral(" email(s) never confirmed"),
                    QStringLiteral("Sign-up started but the code wasn't entered (or the address bounced)."), AdminPage::Users});
    }
    const qint64 never = neverSignedIn();
    if (never != 0) {
        out.append({QStringLiteral("never"), Level::Info, QString::number(never) + QStringLiteral(" account(s) never signed in"),
                    QStringLiteral("Made an account, never opened the app with it."), AdminPage::Users});
    }

    std::stable_sort(out.begin(), out.end(), [](const Alert &a, const Alert &b) { return a.level < b.level; });
    return out;
}
