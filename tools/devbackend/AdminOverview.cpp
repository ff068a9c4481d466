/*
 * Serves the admin console: a request passes the session and administrator checks, and its body
 * then selects a ban change, a bare access check or the full overview. The overview reads the
 * tables in sections, groups activity into calendar days of one time zone, and derives the
 * per-account, daily and weekly or monthly figures from that single grouping. A failed statement
 * doesn't stop it; the section stays empty or zero and the reply's database entry reports ok as
 * false. The update site is probed before the overview is built, and its report is added near the
 * end.
 */
#include "AdminOverview.h"

#include "Accounts.h"
#include "Clock.h"
#include "Http.h"
#include "Journal.h"
#include "UpdateSite.h"
#include "admin/AdminDayZone.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace {

QHttpServerResponse adminRefusal(Status status, const QString &text)
{
    return QHttpServerResponse(QJsonObject{{"error", text}}, status);
}

// The account kind: the column, or for rows older than it, whether a password was ever set.
constexpr const char *kProvider = "coalesce(u.provider, case when length(u.hash) > 0 then 'email' else 'google' end)";

} // namespace

// Administrator rights follow a confirmed sign-in: an account whose address was proven by
// its sign-up code and that has a password, never one the Google stand-in made.
bool AdminOverview::servesAsAdmin(const Sessions::Caller &c) const
{
    // The address list is tested first, so other accounts are turned away without a query. A
    // failed query or a missing row also refuses.
    if (!m_accounts.isAdmin(c.email))
        return false;
    QSqlQuery q;
    q.prepare("select confirmed, length(hash) from users where id = ?");
    q.addBindValue(c.userID);
    return q.exec() && q.next() && q.value(0).toInt() != 0 && q.value(1).toInt() > 0;
}

QHttpServerResponse AdminOverview::route(const QHttpServerRequest &r)
{
    // Set by caller() to tell a token that ran out, answered with 401, from other failures,
    // answered with 403.
    bool expired = false;
    const auto c = m_sessions.caller(r, &expired);
    // A token that ran out is the one refusal the application mends itself, by refreshing.
    if (!c && expired)
        return adminRefusal(Status::Unauthorized, QStringLiteral("The session token has expired."));
    if (!c)
        return adminRefusal(Status::Forbidden, QStringLiteral("Sign in again to continue."));
    if (!servesAsAdmin(*c))
        return adminRefusal(Status::Forbidden, QStringLiteral("This account isn't an admin."));
    // The body is looked at only after the administrator check, so bans and the bare check need
    // the same rights as the overview.
    const QJsonObject b = bodyOf(r);
    // The presence of "action" decides, whatever its value: an unknown one is refused by setBan()
    // and never falls through to the overview.
    if (b.contains("action"))
        return setBan(b.value("action").toString(), b.value("userId").toString());
    // An empty object tells the caller that access is granted, without probing the update site or
    // counting anything.
    if (b.value("check").toBool())
        return QHttpServerResponse(QJsonObject{});
    m_updateSite.probe();
    // Days are cut in the caller's zone when it names one this computer knows.
    const QTimeZone zone = AdminDayZone::fromName(b.value(AdminDayZone::key).toString())
                               .value_or(QTimeZone::systemTimeZone().isValid() ? QTimeZone::systemTimeZone() : QTimeZone::utc());
    return QHttpServerResponse(overview(zone));
}

// A ban ends the account's sessions and refuses its sign-ins and refreshes until the unban.
QHttpServerResponse AdminOverview::setBan(const QString &action, const QString &userID)
{
    if (action != "ban" && action != "unban")
        return adminRefusal(Status::BadRequest, QStringLiteral("Unknown action."));
    QSqlQuery q;
    q.prepare("select email from users where id = ?");
    q.addBindValue(userID);
    if (!q.exec() || !q.next())
        return adminRefusal(Status::NotFound, QStringLiteral("There's no such account."));
    // Refusing both directions here keeps this route from locking an administrator out of the
    // console.
    if (m_accounts.isAdmin(q.value(0).toString()))
        return adminRefusal(Status::BadRequest, QStringLiteral("An admin account can't be banned or unbanned."));
    QSqlQuery u;
    u.prepare("update users set banned = ? where id = ?");
    u.addBindValue(action == "ban" ? 1 : 0);
    u.addBindValue(userID);
    if (!u.exec())
        return adminRefusal(Status::InternalServerError, QStringLiteral("Couldn't change that account. Try again."));
    // An unban clears only the flag. Sessions revoked by the ban stay revoked, so the user has to
    // sign in again.
    if (action == "ban") {
        QSqlQuery s;
        s.prepare("update sessions set revoked = 1 where user_id = ?");
        s.addBindValue(userID);
        s.exec();
    }
    m_journal.recordChange(userID, action, QStringLiteral("users"));
    return QHttpServerResponse(QJsonObject{{"ok", true}});
}

QJsonObject AdminOverview::overview(const QTimeZone &zone) const
{
    QElapsedTimer took;
    took.start();
    // Starts true and can only turn false: one failed run() marks the whole reply, even if later
    // statements succeed.
    bool ok = true;
    // Each statement's text is fixed; values are bound.
    auto run = [&ok](QSqlQuery &q, const QString &sql, const QVariantList &values = {}) {
        q.prepare(sql);
        // Values are bound by position, so their order must follow the question marks in the
        // statement.
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            ok = false;
            fprintf(stderr, "devbackend: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
        return true;
    };
    auto iso = [](const QVariant &secs) {
        return QDateTime::fromSecsSinceEpoch(secs.toLongLong(), Qt::UTC).toString(Qt::ISODateWithMs);
    };
    auto count = [&run](const QString &sql, const QVariantList &values = {}) -> qint64 {
        // A query of its own lets count() be called without disturbing the shared q. A failure or
        // an empty result gives 0; only a failure also clears ok.
        QSqlQuery q;
        return run(q, sql, values) && q.next() ? q.value(0).toLongLong() : 0;
    };
    // The time is read once, so all the windows below end on the same day even if midnight passes
    // while the tables are read.
    const QDateTime at = m_clock.now();
    const QDate today = at.toTimeZone(zone).date();
    auto day = [](const QDate &d) { return d.toString(Qt::ISODate); };
    const QString provider = QString::fromLatin1(kProvider);

    QJsonArray users;
    // This one query object is prepared again for most sections below, so each loop must finish
    // with its rows before the next run().
    QSqlQuery q;
    if (run(q,
            "select u.id, u.email, " + provider +
                ", u.confirmed, u.banned, u.created_at,"
                " (select max(s.created) from sessions s where s.user_id = u.id) from users u order by u.created_at, u.rowid")) {
        while (q.next()) {
            QJsonObject user{{"id", q.value(0).toString()},       {"email", q.value(1).toString()},
                             {"provider", q.value(2).toString()}, {"confirmed", q.value(3).toInt() != 0},
                             {"banned", q.value(4).toInt() != 0}, {"createdAt", q.value(5).toString()}};
            // The subquery gives NULL for an account without sessions, and lastSignInAt is then
            // left out instead of showing the epoch.
            if (!q.value(6).isNull())
                user.insert("lastSignInAt", iso(q.value(6)));
            users.append(user);
        }
    }

    // Each account's use per calendar day of `zone`: only the days on which it signed in or
    // refreshed its session count as used.
    struct Use
    {
        qint64 refreshes = 0, signIns = 0;
    };
    // Account to day to use. The inner map must be ordered by date: the range searches and the
    // "last active" value depend on it. An entry is created only together with a day, so no inner
    // map is empty.
    QHash<QString, QMap<QDate, Use>> use;
    if (run(q,
            "select a.user_id, a.slot, a.refreshes, a.sign_ins from activity a join users u on u.id = a.user_id"
            " where a.refreshes + a.sign_ins > 0")) {
        while (q.next()) {
            // Slots are seconds since the epoch, and several can fall on one day, hence the sums.
            // A slot at 22:30 UTC counts for that day in UTC, but for the next day in a zone two
            // hours ahead.
            Use &u = use[q.value(0).toString()][QDateTime::fromSecsSinceEpoch(q.value(1).toLongLong(), zone).date()];
            u.refreshes += q.value(2).toLongLong();
            u.signIns += q.value(3).toLongLong();
        }
    }
    // How many accounts were used on some day from `from` to `to`.
    auto usedBetween = [&use](const QDate &from, const QDate &to) {
        qint64 n = 0;
        for (const QMap<QDate, Use> &usedDays : use) {
            // Finding the first day not before `from` is enough, and both ends are inclusive. With
            // use on the 3rd and the 20th, asking for the 10th to the 16th finds the 20th, which
            // is too late, so the account isn't counted.
            const auto it = usedDays.lowerBound(from);
            if (it != usedDays.cend() && it.key() <= to)
                ++n;
        }
        return n;
    };

    // Per account: its days of use, sessions and second factor.
    QJsonArray perUser;
    if (run(q,
            "select u.id, (select count(*) from sessions s where s.user_id = u.id),"
            " (select count(*) from sessions s where s.user_id = u.id and s.revoked = 0),"
            " (select count(*) from factors f where f.user_id = u.id and f.status = 'verified') from users u order by u.created_at, u.rowid")) {
        while (q.next()) {
            const QString id = q.value(0).toString();
            // value() returns an empty map for an unused account without storing it. Using []
            // would add empty maps to `use`, and the count of one-day users below would include
            // them.
            const QMap<QDate, Use> usedDays = use.value(id);
            QJsonArray dates;
            qint64 refreshes = 0;
            for (auto it = usedDays.cbegin(); it != usedDays.cend(); ++it) {
                dates.append(day(it.key()));
                refreshes += it->refreshes;
            }
            QJsonObject row{{"id", id},
                            {"activeDays", dates.size()},
                            {"refreshes", refreshes},
                            {"sessions", q.value(1).toLongLong()},
                            {"liveSessions", q.value(2).toLongLong()},
                            {"mfa", q.value(3).toInt() > 0},
                            {"activeDates", dates}};
            // The map is walked in date order, so the last entry is the latest day.
            if (!dates.isEmpty())
                row.insert("lastActive", dates.last());
            perUser.append(row);
        }
    }

    // 180 days ending today, one row each, oldest first, days without anything kept as zeros.
    const QDate first = today.addDays(-179);
    struct DayCounts
    {
        qint64 active = 0, refreshes = 0, signups = 0, signIns = 0;
    };
    QHash<QDate, DayCounts> days;
    for (const QMap<QDate, Use> &usedDays : use) {
        for (auto it = usedDays.lowerBound(first); it != usedDays.cend() && it.key() <= today; ++it) {
            DayCounts &d = days[it.key()];
            // An account has at most one entry per day, so this counts accounts, however many
            // times each refreshed.
            ++d.active;
            d.refreshes += it->refreshes;
            d.signIns += it->signIns;
        }
    }
    if (run(q, "select created_at from users")) {
        while (q.next()) {
            const QDateTime created = QDateTime::fromString(q.value(0).toString(), Qt::ISODateWithMs);
            // Sign-ups from before the window are tallied too, but the loop below reads only the
            // days it prints. A creation time that can't be parsed is skipped.
            if (created.isValid())
                ++days[created.toTimeZone(zone).date()].signups;
        }
    }
    QJsonArray daily;
    for (QDate d = first; d <= today; d = d.addDays(1)) {
        // value() supplies zeros for a day without an entry, which keeps the series free of gaps.
        const DayCounts c = days.value(d);
        daily.append(QJsonObject{{"day", day(d)},
                                 {"activeUsers", c.active},
                                 {"refreshes", c.refreshes},
                                 {"signups", c.signups},
                                 {"signIns", c.signIns}});
    }

    QHash<QString, qint64> lastUsed;
    // "group by 1" groups by the provider expression. The inner join leaves out a provider whose
    // accounts have no sessions, and its lastUsed is then omitted below.
    if (run(q, "select " + provider + ", max(s.created) from sessions s join users u on u.id = s.user_id group by 1")) {
        while (q.next())
            lastUsed.insert(q.value(0).toString(), q.value(1).toLongLong());
    }
    QJsonArray methods;
    // newLast30 covers 30 times 86400 seconds back from now, not calendar days. The bound is
    // passed as ISO text, so created_at must be stored in the same form for the comparison to
    // follow time.
    if (run(q, "select " + provider + ", count(*), sum(case when u.created_at > ? then 1 else 0 end) from users u group by 1 order by 1",
            {at.addSecs(-30 * 86400).toString(Qt::ISODateWithMs)})) {
        while (q.next()) {
            QJsonObject m{{"provider", q.value(0).toString()},
                          {"accounts", q.value(1).toLongLong()},
                          {"newLast30", q.value(2).toLongLong()}};
            if (lastUsed.contains(q.value(0).toString()))
                m.insert("lastUsed", iso(lastUsed.value(q.value(0).toString())));
            methods.append(m);
        }
    }

    QJsonArray events;
    // The id settles the order of events that share a time.
    if (run(q, "select at, kind, user_id, detail from events order by at desc, id desc limit 200")) {
        while (q.next()) {
            QJsonObject e{{"at", q.value(0).toString()}, {"kind", q.value(1).toString()}};
            if (!q.value(2).isNull())
                e.insert("userId", q.value(2).toString());
            if (!q.value(3).isNull())
                e.insert("detail", q.value(3).toString());
            events.append(e);
        }
    }
    QJsonArray audit;
    // Read separately from the events above so that it has its own limit: 200 recent sign-ups
    // can't push the changes out of the audit.
    if (run(q, "select action, table_name, account, at from events where kind = 'change' order by at desc, id desc limit 200")) {
        while (q.next()) {
            QJsonObject a{{"action", q.value(0).toString()},
                          {"table", q.value(1).toString()},
                          {"occurredAt", q.value(3).toString()}};
            if (!q.value(2).isNull())
                a.insert("account", q.value(2).toString());
            audit.append(a);
        }
    }
    QJsonArray feedback;
    // The left join keeps feedback that matches no account; its email then comes out as an empty
    // string. A missing rating is sent as null, so it can't be mistaken for 0.
    if (run(q,
            "select u.email, f.rating, f.message, f.app_version, f.created_at from feedback f left join users u on u.id = f.user_id"
            " order by f.created_at desc, f.id desc")) {
        while (q.next()) {
            QJsonObject f{{"email", q.value(0).toString()},
                          {"message", q.value(2).toString()},
                          {"createdAt", q.value(4).toString()},
                          {"rating", q.value(1).isNull() ? QJsonValue() : QJsonValue(q.value(1).toLongLong())}};
            if (!q.value(3).isNull())
                f.insert("appVersion", q.value(3).toString());
            feedback.append(f);
        }
    }

    // Page count times page size gives the database's size in bytes: 512 pages of 4096 bytes make
    // 2 MB.
    const double bytes = double(count("pragma page_count")) * double(count("pragma page_size"));
    const QJsonObject database{{"sizeMB", bytes / (1024.0 * 1024.0)},
                               {"profiles", count("select count(*) from profiles")},
                               {"feedback", count("select count(*) from feedback")},
                               {"auditEntries", count("select count(*) from events where kind = 'change'")},
                               // Neither is kept here.
                               {"focusSessions", 0},
                               {"waitlist", 0}};

    qint64 returning = 0, oneDay = 0;
    // Each account in `use` has at least one day, so those with fewer than two have exactly one.
    // Accounts never used appear in neither figure.
    for (const QMap<QDate, Use> &usedDays : use)
        (usedDays.size() >= 2 ? returning : oneDay) += 1;
    // The zone sent back is the one actually applied, which may be the fallback. Going back 6 and
    // 29 days gives windows of 7 and 30 days, today included. The liveSessions total leaves out
    // banned accounts, while the per-account figure counts any session not revoked.
    const QJsonObject analytics{
        {AdminDayZone::key, QString::fromLatin1(zone.id())},
        {"perUser", perUser},
        {"daily", daily},
        {"signInMethods", methods},
        {"events", events},
        {"database", database},
        {"weeklyActive", usedBetween(today.addDays(-6), today)},
        {"monthlyActive", usedBetween(today.addDays(-29), today)},
        {"returningUsers", returning},
        {"oneDayUsers", oneDay},
        {"liveSessions",
         count("select count(*) from sessions s join users u on u.id = s.user_id where s.revoked = 0 and u.banned = 0")},
        {"twoFactorUsers",
         count("select count(distinct f.user_id) from factors f join users u on u.id = f.user_id where f.status = 'verified'")},
        {"unconfirmed", count("select count(*) from users where confirmed = 0")},
    };

    QJsonArray tables;
    if (run(q, "select table_name, rls from row_security order by table_name")) {
        while (q.next())
            tables.append(QJsonObject{{"table", q.value(0).toString()}, {"rls", q.value(1).toInt() != 0}});
    }
    // An administrator's address without an account yet adds no id, and that isn't treated as a
    // failure.
    QJsonArray adminIDs;
    for (const QString &email : m_accounts.admins()) {
        QSqlQuery a;
        if (run(a, "select id from users where email = ?", {email}) && a.next())
            adminIDs.append(a.value(0).toString());
    }
    const QJsonObject security{{"tables", tables}, {"exposedFunctions", QJsonArray()}, {"admins", adminIDs}};

    // The database figures inside analytics describe size and rows; the top-level "database" entry
    // added last describes this run. It comes last so that ok and the elapsed time cover the
    // queries above.
    QJsonObject reply{{"users", users},         {"feedback", feedback}, {"audit", audit}, {"generatedAt", m_clock.isoNow()},
                      {"analytics", analytics}, {"security", security}};
    m_updateSite.report(reply);
    // No build number reaches this backend, so "builds" stays out of the reply.
    reply.insert("database", QJsonObject{{"ok", ok}, {"ms", took.elapsed()}});
    return reply;
}
