/*
 * Turns the JSON of an admin reply into the snapshot's plain fields, in one pass through the
 * constructor. Small readers give a default for a missing or mistyped value, so a partial reply
 * still yields a snapshot and no failure is reported. The order of the pass matters: the time zone
 * is settled before a day is read, usage is indexed before the accounts that take it, and accounts
 * are read before the events that borrow their e-mails. The clock methods at the end share that
 * same zone.
 */
#include "AdminData.h"

#include "AdminDayZone.h"
#include "AdminReader.h"
#include "foundation/Clock.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QUuid>
#include <algorithm>

namespace {

using namespace AdminReader;

// A missing section comes back as an empty object, so the constructor can read keys from it
// without checking first.
QJsonObject object(const QJsonValue &v)
{
    return v.isObject() ? v.toObject() : QJsonObject();
}

// An array whose every element is an object; one element of another kind empties it.
QList<QJsonObject> objects(const QJsonValue &v)
{
    QList<QJsonObject> out;
    if (!v.isArray())
        return out;
    const QJsonArray array = v.toArray();
    out.reserve(array.size());
    for (const QJsonValue &e : array) {
        if (!e.isObject())
            return {};
        out.append(e.toObject());
    }
    return out;
}

// One wrong element discards the whole list: ["a", 5, "b"] gives no strings, not two.
QStringList strings(const QJsonValue &v)
{
    QStringList out;
    if (!v.isArray())
        return out;
    for (const QJsonValue &e : v.toArray()) {
        if (!e.isString())
            return {};
        out.append(e.toString());
    }
    return out;
}

// The fallback stands in for a missing or non-string value only; an empty string in the reply is
// kept as it is.
QString text(const QJsonObject &o, QLatin1String key, const QString &fallback = {})
{
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : fallback;
}

// Keeps "not given" apart from "given but empty", which text() cannot tell apart.
std::optional<QString> optionalText(const QJsonObject &o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// Only JSON true and false count; 1 or "true" gives the fallback, so each caller picks what
// silence means.
bool boolean(const QJsonObject &o, QLatin1String key, bool fallback)
{
    const QJsonValue v = o.value(key);
    return v.isBool() ? v.toBool() : fallback;
}

qint64 integer(const QJsonObject &o, QLatin1String key)
{
    // The qualifier is needed: inside this namespace the overload being defined hides the reader's
    // function of the same name.
    return AdminReader::integer(o.value(key));
}

AdminData::Usage readUsage(const QJsonObject &o, const QTimeZone &zone)
{
    AdminData::Usage u;
    u.activeDays = integer(o, QLatin1String("activeDays"));
    u.refreshes = integer(o, QLatin1String("refreshes"));
    u.sessions = integer(o, QLatin1String("sessions"));
    u.liveSessions = integer(o, QLatin1String("liveSessions"));
    u.mfa = boolean(o, QLatin1String("mfa"), false);
    u.build = optionalText(o, QLatin1String("build"));
    u.lastActive = day(o.value(QLatin1String("lastActive")), zone);
    const QJsonValue dates = o.value(QLatin1String("activeDates"));
    if (dates.isArray()) {
        // Unlike strings(), an unreadable entry here drops only itself. A date listed twice stays
        // twice.
        for (const QJsonValue &e : dates.toArray()) {
            if (const std::optional<QDateTime> d = day(e, zone))
                u.activeDates.append(*d);
        }
    }
    // The field promises ascending dates, and the reply's order is not relied on for it.
    std::stable_sort(u.activeDates.begin(), u.activeDates.end());
    return u;
}

} // namespace

// --- Event kinds

QList<AdminData::Event::Kind> AdminData::Event::allKinds()
{
    // kindFromText searches this list, so a kind left out here is never recognised and its events
    // are dropped from the snapshot.
    return {Kind::Signup, Kind::Confirmed, Kind::Signin, Kind::Mfa, Kind::Feedback, Kind::Change};
}

// These words are also what the reply is matched against; changing one changes which events are
// accepted.
QString AdminData::Event::kindText(Kind kind)
{
    switch (kind) {
    case Kind::Signup:
        return QStringLiteral("signup");
    case Kind::Confirmed:
        return QStringLiteral("confirmed");
    case Kind::Signin:
        return QStringLiteral("signin");
    case Kind::Mfa:
        return QStringLiteral("mfa");
    case Kind::Feedback:
        return QStringLiteral("feedback");
    case Kind::Change:
        return QStringLiteral("change");
    }
    return {};
}

// Searches through kindText instead of keeping a second table, so the two directions cannot drift
// apart.
std::optional<AdminData::Event::Kind> AdminData::Event::kindFromText(const QString &text)
{
    for (Kind kind : allKinds()) {
        if (kindText(kind) == text)
            return kind;
    }
    return std::nullopt;
}

// --- Building

AdminData::AdminData() : AdminData(QJsonObject(), Context{})
{}

AdminData::AdminData(const QJsonObject &reply, Context context) : m_context(std::move(context))
{
    const QJsonObject analytics = object(reply.value(QLatin1String("analytics")));
    // The reply's days are those of the zone the backend names; today is taken there too, so its
    // last row is today's wherever the console runs.
    const QJsonValue dayZone = analytics.value(AdminDayZone::key);
    // An unknown or missing name leaves the caller's zone in place. The result goes into
    // m_context, not a local, because today() reads the zone from there.
    if (const std::optional<QTimeZone> named = AdminDayZone::fromName(dayZone.isString() ? dayZone.toString() : QString()))
        m_context.zone = *named;
    const QTimeZone &tz = m_context.zone;
    const QJsonObject securityObject = object(reply.value(QLatin1String("security")));

    const QStringList adminList = strings(securityObject.value(QLatin1String("admins")));
    const QSet<QString> admins(adminList.cbegin(), adminList.cend());

    // Rows without a string id cannot be matched to an account and are skipped. If an id repeats,
    // the later row replaces the earlier.
    QHash<QString, Usage> usageById;
    for (const QJsonObject &row : objects(analytics.value(QLatin1String("perUser")))) {
        const QJsonValue id = row.value(QLatin1String("id"));
        if (id.isString())
            usageById.insert(id.toString(), readUsage(row, tz));
    }

    for (const QJsonObject &o : objects(reply.value(QLatin1String("users")))) {
        User u;
        const QJsonValue id = o.value(QLatin1String("id"));
        // An account without an id still gets a row, under a random id that differs in each
        // snapshot built.
        u.id = id.isString() ? id.toString() : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        u.email = text(o, QLatin1String("email"));
        u.provider = text(o, QLatin1String("provider"), QStringLiteral("email"));
        u.confirmed = boolean(o, QLatin1String("confirmed"), true);
        u.banned = boolean(o, QLatin1String("banned"), false);
        u.created = timestamp(o.value(QLatin1String("createdAt")));
        u.lastSeen = timestamp(o.value(QLatin1String("lastSignInAt")));
        // Only an id from the reply is looked up. Usage stays unset when no row matches, which
        // differs from a usage row full of zeros.
        if (id.isString()) {
            const auto it = usageById.constFind(u.id);
            if (it != usageById.cend())
                u.usage = *it;
            u.isAdmin = admins.contains(u.id);
        }
        users.append(u);
    }

    QHash<QString, QString> emailById;
    for (const User &u : users) {
        // The first account with an id keeps its e-mail; a bare insert would let a later duplicate
        // overwrite it.
        if (!emailById.contains(u.id))
            emailById.insert(u.id, u.email);
    }

    for (const QJsonObject &o : objects(reply.value(QLatin1String("feedback")))) {
        Feedback f;
        f.email = text(o, QLatin1String("email"));
        f.rating = wholeNumber(o.value(QLatin1String("rating")));
        f.message = text(o, QLatin1String("message"));
        f.version = optionalText(o, QLatin1String("appVersion"));
        f.date = timestamp(o.value(QLatin1String("createdAt")));
        feedback.append(f);
    }

    for (const QJsonObject &o : objects(reply.value(QLatin1String("audit")))) {
        Audit a;
        a.action = text(o, QLatin1String("action"));
        a.table = text(o, QLatin1String("table"));
        a.account = optionalText(o, QLatin1String("account"));
        a.date = timestamp(o.value(QLatin1String("occurredAt")));
        audit.append(a);
    }

    const QJsonValue live = reply.value(QLatin1String("liveVersion"));
    if (live.isObject()) {
        const QJsonObject o = live.toObject();
        liveVersion = optionalText(o, QLatin1String("version"));
        const qint64 build = integer(o, QLatin1String("build"));
        // Zero and negative numbers leave liveBuild unset, so a build that is present is always
        // positive.
        if (build > 0)
            liveBuild = build;
        liveNotes = optionalText(o, QLatin1String("notes"));
        maintenanceMode = boolean(o, QLatin1String("maintenanceMode"), false);
    }

    generatedAt = timestamp(reply.value(QLatin1String("generatedAt")));

    // Read once, so all rows are held against the same midnight even if the day turns during the
    // loop.
    const QDateTime startOfToday = today();
    for (const QJsonObject &o : objects(analytics.value(QLatin1String("daily")))) {
        const std::optional<QDateTime> d = day(o.value(QLatin1String("day")), tz);
        // Row windows count back from the last row, so a future day must not end the list. With
        // today at 10 March, a row for 11 March is dropped and the one for 10 March, being equal,
        // stays.
        if (!d || *d > startOfToday)
            continue;
        Day row;
        row.day = *d;
        row.active = integer(o, QLatin1String("activeUsers"));
        row.refreshes = integer(o, QLatin1String("refreshes"));
        row.signups = integer(o, QLatin1String("signups"));
        row.signIns = integer(o, QLatin1String("signIns"));
        daily.append(row);
    }

    for (const QJsonObject &o : objects(analytics.value(QLatin1String("builds")))) {
        const QJsonValue build = o.value(QLatin1String("build"));
        if (!build.isString())
            continue;
        builds.append({build.toString(), integer(o, QLatin1String("users"))});
    }

    for (const QJsonObject &o : objects(analytics.value(QLatin1String("signInMethods")))) {
        Method m;
        m.provider = text(o, QLatin1String("provider"));
        m.accounts = integer(o, QLatin1String("accounts"));
        m.lastUsed = timestamp(o.value(QLatin1String("lastUsed")));
        m.newLast30 = integer(o, QLatin1String("newLast30"));
        methods.append(m);
    }

    const QList<QJsonObject> eventObjects = objects(analytics.value(QLatin1String("events")));
    for (qsizetype position = 0; position < eventObjects.size(); ++position) {
        const QJsonObject &o = eventObjects[position];
        const std::optional<QDateTime> at = timestamp(o.value(QLatin1String("at")));
        const QJsonValue kindValue = o.value(QLatin1String("kind"));
        const std::optional<Event::Kind> kind = kindValue.isString() ? Event::kindFromText(kindValue.toString()) : std::nullopt;
        if (!at || !kind)
            continue;
        Event e;
        // With three entries and an unknown kind in the middle, the kept events have ids 0 and 2.
        e.id = position;
        e.date = *at;
        e.kind = *kind;
        const QJsonValue userId = o.value(QLatin1String("userId"));
        if (userId.isString()) {
            const auto it = emailById.constFind(userId.toString());
            // An event of an unknown user is kept, only without an e-mail.
            if (it != emailById.cend())
                e.email = *it;
        }
        e.detail = optionalText(o, QLatin1String("detail"));
        events.append(e);
    }

    // This "database" sits inside "analytics" and holds size and row counts; the top-level one
    // read further down holds the probe's result.
    const QJsonObject db = object(analytics.value(QLatin1String("database")));
    database.sizeMB = numberAsFloat(db.value(QLatin1String("sizeMB")));
    database.profiles = integer(db, QLatin1String("profiles"));
    database.feedback = integer(db, QLatin1String("feedback"));
    database.auditEntries = integer(db, QLatin1String("auditEntries"));
    database.focusSessions = integer(db, QLatin1String("focusSessions"));
    database.waitlist = integer(db, QLatin1String("waitlist"));

    for (const QJsonObject &o : objects(securityObject.value(QLatin1String("tables"))))
        security.tables.append({text(o, QLatin1String("table")), boolean(o, QLatin1String("rls"), false)});
    security.exposedFunctions = strings(securityObject.value(QLatin1String("exposedFunctions")));
    // Taken from the set, so duplicates are gone and the order is not the reply's.
    security.adminIDs = QStringList(admins.cbegin(), admins.cend());

    weeklyActive = integer(analytics, QLatin1String("weeklyActive"));
    monthlyActive = integer(analytics, QLatin1String("monthlyActive"));
    returningUsers = integer(analytics, QLatin1String("returningUsers"));
    oneDayUsers = integer(analytics, QLatin1String("oneDayUsers"));
    liveSessions = integer(analytics, QLatin1String("liveSessions"));
    twoFactorUsers = integer(analytics, QLatin1String("twoFactorUsers"));
    unconfirmed = integer(analytics, QLatin1String("unconfirmed"));

    const QJsonObject update = object(reply.value(QLatin1String("updateServer")));
    updateServer.reachable = boolean(update, QLatin1String("reachable"), false);
    updateServer.ms = numberAsInteger(update.value(QLatin1String("ms")));
    updateServer.status = numberAsInteger(update.value(QLatin1String("status")));

    const QJsonObject probe = object(reply.value(QLatin1String("database")));
    databaseMs = numberAsInteger(probe.value(QLatin1String("ms")));
    // Without an explicit "ok", a non-empty analytics section counts as proof that the database
    // answered; an empty reply therefore gives false. An explicit false wins even when analytics
    // are there.
    databaseOK = boolean(probe, QLatin1String("ok"), !analytics.isEmpty());
}

QDateTime AdminData::now() const
{
    // The clock is not owned and is read at each call, so one passed in must outlive the snapshot.
    // Without one, the system clock serves.
    return (m_context.clock ? m_context.clock : Clock::system())->now();
}

QDateTime AdminData::today() const
{
    // The instant moves to the zone before its date is taken: 20:00 UTC on 9 March is already 10
    // March at UTC+05:30. startOfDay also copes with days whose midnight is skipped by a clock
    // change.
    return now().toTimeZone(m_context.zone).date().startOfDay(m_context.zone);
}
