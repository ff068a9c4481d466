#include "AdminOverview.h"

#include "foundation/PrintfFigure.h"

namespace AdminOverview {

namespace {

QString number(qint64 n)
{
    return QString::number(n);
}

Kpi figure(const QString &label, const QString &value, const QString &note)
{
    Kpi k;
    k.label = label;
    k.value = value;
    k.note = note;
    return k;
}

// A figure with its change against the window before and its daily series.
Kpi compared(const QString &label, qint64 now, qint64 before, const QString &note, const QList<qint64> &spark)
{
    Kpi k = figure(label, number(now), note);
    k.delta = AdminFormat::deltaText(double(now), double(before));
    k.trend = AdminFormat::deltaTrend(double(now), double(before));
    k.spark = spark;
    return k;
}

// "Google sign-in" and "Email sign-in & codes": found by the exact provider text.
HealthLine methodLine(const AdminData &data, const QString &title, const QString &provider)
{
    for (const AdminData::Method &m : data.methods) {
        if (m.provider == provider) {
            return {title, Status::Good,
                    number(m.accounts) + QStringLiteral(" \u00B7 used ") + AdminFormat::relative(m.lastUsed, data.now())};
        }
    }
    return {title, Status::Neutral, QStringLiteral("not used yet")};
}

} // namespace

QString comparisonText(AdminRange range)
{
    return QStringLiteral("the %1 days before").arg(AdminRanges::days(range));
}

QString chartSubtitle(AdminRange range)
{
    return QStringLiteral("Last %1 Days, with ").arg(AdminRanges::days(range)) + comparisonText(range) +
        QStringLiteral(" dashed for comparison");
}

QList<Kpi> kpis(const AdminData &data, AdminRange range)
{
    const qint64 n = AdminRanges::days(range);
    const qint64 accounts = data.users.size();
    const qint64 google = data.google();
    const QList<AdminData::Day> window = data.days(n, 0);
    QList<qint64> activeSpark, signupSpark;
    for (const AdminData::Day &d : window) {
        activeSpark.append(d.active);
        signupSpark.append(d.signups);
    }
    const qint64 activeNow = data.activePeople(n, 0), activeBefore = data.activePeople(n, 1);
    const qint64 signupsNow = data.signups(n, 0), signupsBefore = data.signups(n, 1);
    const QString windowText = AdminRanges::windowText(range);

    QList<Kpi> out;
    out.append(figure(QStringLiteral("Accounts"), number(accounts),
                      number(google) + QStringLiteral(" Google \u00B7 ") + number(accounts - google) + QStringLiteral(" email")));
    out.append(figure(QStringLiteral("Active today"), number(data.activeToday()),
                      QStringLiteral("of ") + number(accounts) + QStringLiteral(" accounts")));
    out.append(compared(QStringLiteral("Active, ") + windowText, activeNow, activeBefore, QStringLiteral("vs the period before"),
                        activeSpark));
    out.append(compared(QStringLiteral("New sign-ups"), signupsNow, signupsBefore, windowText, signupSpark));
    out.append(figure(QStringLiteral("Weekly / monthly active"),
                      number(data.weeklyActive) + QStringLiteral(" / ") + number(data.monthlyActive),
                      AdminFormat::percent(data.weeklyActive, data.monthlyActive) + QStringLiteral(" come back weekly")));
    // Its value and colour follow the reachability, its note whether a time came back.
    Kpi update = figure(QStringLiteral("Update server"),
                        data.updateServer.reachable ? QStringLiteral("Up") : QStringLiteral("Down"),
                        data.updateServer.ms
                            ? number(*data.updateServer.ms) + QStringLiteral(" ms \u00B7 ") + data.liveVersion.value_or(QString())
                            : QStringLiteral("no answer"));
    update.tint = data.updateServer.reachable ? Tint::Green : Tint::Red;
    out.append(update);
    return out;
}

QList<HealthLine> health(const AdminData &data)
{
    return {
        methodLine(data, QStringLiteral("Google sign-in"), QStringLiteral("google")),
        methodLine(data, QStringLiteral("Email sign-in & codes"), QStringLiteral("email")),
        {QStringLiteral("Update server"), data.updateServer.reachable ? Status::Good : Status::Bad,
         data.updateServer.ms ? number(*data.updateServer.ms) + QStringLiteral(" ms") : QStringLiteral("down")},
        {QStringLiteral("Database"), data.databaseOK ? Status::Good : Status::Bad,
         data.databaseMs ? number(*data.databaseMs) + QStringLiteral(" ms \u00B7 ") +
                 printfFixed(data.database.sizeMB, 1) + QStringLiteral(" MB")
                         : QStringLiteral("\u2013")},
    };
}

QString attentionSubtitle(const AdminData &data)
{
    const qint64 count = data.alerts().size();
    return count == 0 ? QStringLiteral("Nothing right now") : number(count) + QStringLiteral(" item(s), most serious first");
}

QList<AdminData::Alert> attention(const AdminData &data)
{
    return data.alerts().mid(0, 6);
}

QList<AdminData::Event> recentActivity(const AdminData &data)
{
    return data.events.mid(0, 6);
}

QList<Route> routes(const AdminData &data)
{
    const qint64 accounts = data.users.size();
    qint64 everyone = 0;
    for (const AdminData::Build &b : data.builds)
        everyone += b.users;
    qint64 protectedTables = 0;
    for (const AdminData::Table &t : data.security.tables)
        protectedTables += t.rls;
    return {
        {AdminPage::Analytics,
         AdminFormat::percent(data.returningUsers, accounts) + QStringLiteral(" of accounts came back on a second day")},
        {AdminPage::Users,
         number(accounts) + QStringLiteral(" accounts \u00B7 ") + number(data.neverSignedIn()) + QStringLiteral(" never signed in")},
        {AdminPage::Health,
         number(data.usersOnLiveBuild()) + QStringLiteral(" of ") + number(everyone) + QStringLiteral(" people on the live build")},
        {AdminPage::Security,
         number(data.twoFactorUsers) + QStringLiteral(" with two-factor \u00B7 ") + number(protectedTables) + u'/' +
             number(data.security.tables.size()) + QStringLiteral(" tables protected")},
    };
}

} // namespace AdminOverview
