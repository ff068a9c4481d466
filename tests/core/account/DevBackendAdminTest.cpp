// The local backend's admin function, asked of the real process over loopback: who it serves,
// the overview it counts from its tables, and what a ban does.

#include "AuthFixture.h"

#include "DevBackend.h"
#include "HttpTestServer.h"

#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#ifdef SARVEL_DEVBACKEND

namespace {

// A Wednesday, 12:00 in Berlin; the 180 days before it cross the end of summer time.
const QString kNow = QStringLiteral("2026-04-01T10:00:00Z");

using Answer = DevBackendAnswer;

} // namespace

// Drives the real backend process over HTTP and reads the JSON its admin function returns. start()
// launches the process with a chosen zone and clock and sets `base`, so it has to run before any
// helper that goes through send(). Accounts come from the HTTP sign-up flow, while seed() puts
// rows straight into the database for states those flows do not produce. Most tests then ask for
// the overview and compare it with figures worked out by hand, looking up single rows with find().
// The process and its database outlive a single request, so the order of calls within a test
// shapes the figures.
class DevBackendAdmin : public SarvelTest
{
protected:
    // The process is stopped before the base fixture cleans up. Tests that loop over several runs
    // have already stopped it themselves by then, so this call also has to cope with a backend
    // that is not running.
    void TearDown() override
    {
        backend.stop();
        SarvelTest::TearDown();
    }

    // The backend's own zone is `zone` (TZ); its clock starts at `now`.
    void start(const QStringList &extra = {}, const QString &zone = QStringLiteral("Europe/Berlin"), const QString &now = kNow)
    {
        // Set before backend.start(), because a process takes its environment when it is launched;
        // a later change would not move the days of a backend already running.
        backend.setEnvironmentVariable(QStringLiteral("TZ"), zone);
        QString why;
        ASSERT_TRUE(
            backend.start(QStringLiteral("admin-secret"),
                          QStringList{"--code-interval", "0", "--admin", "Admin@Example.org", "--now", now, "--update-site", ""} +
                              extra,
                          &why))
            << why.toStdString();
        // Read after each successful start, so tests that restart the backend in a loop talk to
        // the run in hand.
        base = QUrl(QString::fromUtf8(qgetenv("SARVEL_BACKEND_URL")));
    }

    // Sends one request and runs the event loop until it has finished, so callers can treat it as
    // a plain function call. A missing HTTP answer gives status 0, since the absent attribute
    // converts to 0. The helper returns a value, so it reports a timeout with EXPECT; the ASSERT
    // macros need a function returning void, as start() and seed() are.
    Answer send(const QString &path, const QJsonObject &body, const QString &access = QString(), const QByteArray &method = "POST")
    {
        QNetworkRequest request(base.resolved(QUrl(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("apikey", DevBackend::publishableKey.toUtf8());
        // Without a token the header is left out altogether, not sent empty; the "no token" row
        // below depends on that.
        if (!access.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + access.toUtf8());
        // A GET goes out with no body, so the `body` argument is ignored for it and callers pass
        // {}.
        QNetworkReply *reply = net.sendCustomRequest(request, method,
                                                     method == "GET" ? QByteArray() : QJsonDocument(body).toJson());
        Waiter w;
        QObject::connect(reply, &QNetworkReply::finished, [&] { w.fire(); });
        EXPECT_TRUE(w.wait(20000));
        // deleteLater() waits until control is back in an event loop, so the reply can still be
        // read on the next line.
        reply->deleteLater();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), {}};
    }
    // `body` chooses the call: "check" true asks just whether the caller is served, "check" false
    // asks for the overview, and "action" with "userId" bans or unbans.
    Answer admin(const QString &access, const QJsonObject &body)
    {
        return send(QStringLiteral("/functions/v1/admin-overview"), body, access);
    }
    // The overview; with `zone`, its days are asked for in that zone, as the console asks.
    QJsonObject overview(const QString &access, const QString &zone = QString())
    {
        // The timeZone key is added for a non-empty zone alone, so a call without one looks like a
        // request from a console that names no zone.
        QJsonObject body{{"check", false}};
        if (!zone.isEmpty())
            body.insert("timeZone", zone);
        const Answer a = admin(access, body);
        EXPECT_EQ(a.status, 200) << a.body.toStdString();
        return a.object();
    }
    // Hands back the whole answer without checking it, because callers also use it for sign-ins
    // they expect to be refused, such as that of a banned account.
    Answer signIn(const QString &email)
    {
        return send(QStringLiteral("/auth/v1/token?grant_type=password"), {{"email", email}, {"password", kDevBackendPassword}});
    }
    // A confirmed account made through the sign-up flow; returns its first session.
    QJsonObject account(const QString &email)
    {
        // Sign-up takes two steps that depend on each other: the first reply carries the
        // signup_id, and the code is the last one the backend issued to this address for "signup".
        // Both go into the verify call, whose reply is the session.
        const Answer made = send(QStringLiteral("/auth/v1/signup"), {{"email", email}, {"password", kDevBackendPassword}});
        EXPECT_EQ(made.status, 200);
        const Answer a = send(QStringLiteral("/auth/v1/verify"),
                              {{"email", email},
                               {"type", "signup"},
                               {"token", backend.lastCode(email, QStringLiteral("signup"))},
                               {"signup_id", made.object()["signup_id"]}});
        EXPECT_EQ(a.status, 200) << a.body.toStdString();
        return a.object();
    }
    // The account's session: made by signing up the first time, by signing in after.
    QJsonObject session(const QString &email)
    {
        // Trying the sign-in first lets a test restart the backend on the same database: the first
        // run is refused and falls through to account(), later runs find the account there. Any
        // status other than 200 leads to a sign-up.
        const Answer in = signIn(email);
        return in.status == 200 ? in.object() : account(email);
    }
    // A reply without the key gives an empty string, and send() then leaves the Authorization
    // header out.
    static QString token(const QJsonObject &session) { return session["access_token"].toString(); }
    static QString userID(const QJsonObject &session) { return session["user"].toObject()["id"].toString(); }
    // `access` with its claims changed as `edit` says, signed with the backend's own secret.
    static QString resigned(const QString &access, const std::function<void(QJsonObject &)> &edit)
    {
        // A JWT is header.claims.signature, each part in base64url without padding. The header is
        // reused as it stands, the claims are edited and written out again, and the HMAC-SHA256 is
        // taken over the new first two parts. The key must be the same text that start() passes to
        // backend.start(), or the backend would refuse the token for its signature and not for the
        // edited claim under test.
        auto b64 = [](const QByteArray &b) { return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals); };
        const QList<QByteArray> parts = access.toLatin1().split('.');
        QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
        edit(claims);
        const QByteArray body = b64(QJsonDocument(claims).toJson(QJsonDocument::Compact));
        return QString::fromLatin1(
            parts[0] + '.' + body + '.' +
            b64(QMessageAuthenticationCode::hash(parts[0] + '.' + body, "admin-secret", QCryptographicHash::Sha256)));
    }

    // The backend's database as a fresh start finds it: none.
    void freshDatabase() { QFile::remove(QDir(backend.dataPath()).filePath(QStringLiteral("devbackend.sqlite"))); }

    // Rows written straight into the backend's database, beside what its flows wrote.
    void seed(const QStringList &statements)
    {
        // Works with the backend running, as in most tests, and also before the first start, which
        // lets a test lay down a table in an older form for the backend to find.
        QString why;
        ASSERT_TRUE(backend.execute(statements, &why)) << why.toStdString();
    }

    static QJsonObject find(const QJsonArray &rows, const QString &key, const QString &value)
    {
        // Gives the first match, or an empty object when no row matches; its fields then read as
        // 0, false or an empty string. Where a test expects such a value, a lookup that finds
        // nothing would pass too.
        for (const QJsonValue &row : rows)
            if (row.toObject()[key].toString() == value)
                return row.toObject();
        return {};
    }

    // The program's path is fixed at build time by SARVEL_DEVBACKEND; without that macro the whole
    // suite is compiled out.
    DevBackend backend{QStringLiteral(SARVEL_DEVBACKEND)};
    QNetworkAccessManager net;
    QUrl base;
};

// Only a live session of an administrator is served, on every call; everyone else learns nothing.
TEST_F(DevBackendAdmin, ServesOnlyAnAdministratorsLiveSession)
{
    start();
    const QJsonObject adminSession = account(QStringLiteral("admin@example.org"));
    const QJsonObject student = account(QStringLiteral("student@example.org"));
    // The administrator's second session, signed out.
    const QJsonObject ended = signIn(QStringLiteral("admin@example.org")).object();
    // The logout ends the session it is sent with and no other: adminSession, opened earlier for
    // the same account, still gets its 200 in the rows below.
    ASSERT_EQ(send(QStringLiteral("/auth/v1/logout"), {}, token(ended)).status, 204);

    QString forged = token(adminSession);
    // The next to last character is changed, not the last. A 32-byte signature takes 43 base64url
    // characters, 258 bits for 256, so two bits of the final character carry nothing and swapping
    // it could decode to the same bytes.
    forged[forged.size() - 2] = forged[forged.size() - 2] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');

    // Well signed, but ran out an hour before the backend's clock: the one refusal the
    // application mends by refreshing, so it is told apart.
    const QString expired = resigned(token(adminSession), [](QJsonObject &c) {
        // Counted from kNow, where the backend's clock starts, and not from the machine's date:
        // 10:00 less 3600 seconds is 09:00, so the token has run out whenever the test is run.
        c["exp"] = QDateTime::fromString(kNow, Qt::ISODate).toSecsSinceEpoch() - 3600;
    });
    // Well signed, naming the administrator, but carried by the student's session.
    const QString borrowed = resigned(token(student), [&](QJsonObject &c) {
        // The session_id claim stays the student's. The signature holds and the claims name the
        // administrator, so the refusal has to come from comparing the claims with the session's
        // real owner.
        c["sub"] = userID(adminSession);
        c["email"] = QStringLiteral("admin@example.org");
    });

    struct Row
    {
        const char *name;
        QString access;
        QJsonObject body;
        int status;
    };
    // The expired token is the one case answered 401; the other refusals are 403, whatever their
    // reason. The two rows that succeed stand last, so they also show that the refused calls
    // before them, the student's attempt to ban the administrator among them, left the
    // administrator's session working.
    const QList<Row> rows{
        {"the admin's expired token", expired, {{"check", true}}, 401},
        {"the admin's claims on a student's session", borrowed, {{"check", false}}, 403},
        {"a student's check", token(student), {{"check", true}}, 403},
        {"a student's overview", token(student), {{"check", false}}, 403},
        {"a student's ban", token(student), {{"action", "ban"}, {"userId", userID(adminSession)}}, 403},
        {"a student's unban", token(student), {{"action", "unban"}, {"userId", userID(student)}}, 403},
        {"no token", QString(), {{"check", true}}, 403},
        {"a forged token", forged, {{"check", false}}, 403},
        {"the admin's ended session", token(ended), {{"check", true}}, 403},
        {"the admin's check", token(adminSession), {{"check", true}}, 200},
        {"the admin's overview", token(adminSession), {{"check", false}}, 200},
    };
    for (const Row &row : rows) {
        const Answer a = admin(row.access, row.body);
        EXPECT_EQ(a.status, row.status) << row.name;
        if (row.status != 200) {
            EXPECT_FALSE(a.object()["error"].toString().isEmpty()) << row.name << ": " << a.body.toStdString();
            EXPECT_FALSE(a.object().contains("users")) << row.name;
        }
    }
    // A passing check says nothing beyond its status: the body is an empty object, with none of
    // the overview's data.
    EXPECT_EQ(admin(token(adminSession), {{"check", true}}).body.trimmed(), "{}");
    // The student was never banned by the refused call.
    EXPECT_FALSE(find(overview(token(adminSession))["users"].toArray(), "email", "student@example.org")["banned"].toBool());
    EXPECT_EQ(signIn(QStringLiteral("student@example.org")).status, 200);
}

// Administrator rights follow a confirmed sign-in: an administrator's address that the Google
// stand-in once made into an account (no password, no sign-up code) is not served, even with a
// live session.
TEST_F(DevBackendAdmin, ServesOnlyAnAccountWhoseSignUpWasConfirmed)
{
    // This --admin is added to the one start() gives, so both addresses are on the list; the final
    // check shows that the first still counts.
    start({"--admin", "old.admin@example.org"});
    const QJsonObject adminSession = account(QStringLiteral("admin@example.org"));
    const QJsonObject student = account(QStringLiteral("student@example.org"));
    const qint64 now = QDateTime::fromString(kNow, Qt::ISODate).toSecsSinceEpoch();
    // The row has confirmed = 1 but an empty salt and hash, so the confirmed flag by itself must
    // not be enough. Times come in two forms: users.created_at is ISO text, sessions.created is
    // whole seconds since 1970, here set to the backend's own start time.
    seed({"insert into users(id, email, salt, hash, confirmed, created_at, provider) values('made-by-stand-in',"
          " 'old.admin@example.org', x'00', x'', 1, '2026-03-01T00:00:00.000Z', 'google')",
          QStringLiteral("insert into sessions(id, user_id, aal, created) values('stand-in-session', 'made-by-stand-in', 'aal1', %1)")
              .arg(now)});
    // Account, address and session_id are changed together so that the token agrees with the two
    // seeded rows.
    const QString standIn = resigned(token(student), [](QJsonObject &c) {
        c["sub"] = QStringLiteral("made-by-stand-in");
        c["email"] = QStringLiteral("old.admin@example.org");
        c["session_id"] = QStringLiteral("stand-in-session");
    });
    // Shows first that the token and its session are good for an ordinary call. The 403 that
    // follows can then come only from the administrator rule, not from a badly made token.
    ASSERT_EQ(send(QStringLiteral("/auth/v1/user"), {}, standIn, "GET").status, 200);
    const Answer refused = admin(standIn, {{"check", false}});
    EXPECT_EQ(refused.status, 403);
    EXPECT_FALSE(refused.object().contains("users"));
    EXPECT_EQ(admin(token(adminSession), {{"check", true}}).status, 200);
}

// Every figure of the overview against counts made by hand from the rows below.
TEST_F(DevBackendAdmin, OverviewFiguresEqualHandCounts)
{
    start();
    const QJsonObject adminSession = account(QStringLiteral("admin@example.org"));
    const QJsonObject ada = account(QStringLiteral("ada@example.org"));
    // The calls after sign-up each leave a trace counted below: feedback gives one event and one
    // feedback row, the refresh adds 1 to today's refreshes. The refresh neither opens a second
    // session nor writes an event, which is why live sessions come to 9 and the flows' events to
    // 8.
    ASSERT_EQ(send(QStringLiteral("/rest/v1/feedback"), {{"rating", 4}, {"message", "Lovely"}}, token(ada)).status, 201);
    ASSERT_EQ(send(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), {{"refresh_token", ada["refresh_token"]}}).status,
              200);
    {
        // This profile edit comes last among the flows, so it is the newest event, "update
        // profiles", and it is the source of the one audit row expected below.
        QNetworkRequest patch(base.resolved(QUrl(QStringLiteral("/rest/v1/profiles?id=eq.") + userID(ada))));
        patch.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        patch.setRawHeader("apikey", DevBackend::publishableKey.toUtf8());
        patch.setRawHeader("Authorization", "Bearer " + token(ada).toUtf8());
        QNetworkReply *reply = net.sendCustomRequest(patch, "PATCH", R"({"birth_month": 4})");
        Waiter w;
        QObject::connect(reply, &QNetworkReply::finished, [&] { w.fire(); });
        ASSERT_TRUE(w.wait());
        reply->deleteLater();
        ASSERT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 204);
    }

    // SQLite reads the strftime times as UTC, so 09:00 here is 10:00 or 11:00 in Berlin, well away
    // from midnight. The one row close to a day's edge is the sign-up of quiet@, placed there on
    // purpose to tell Berlin's days from UTC's.
    QStringList rows{
        // old@: Google, eight sessions of which seven live, a second factor, four days of use
        // (one before the 180 days).
        "insert into users(id, email, confirmed, created_at, provider) values('old', 'old@example.org', 1, '2026-03-20T09:00:00.000Z', 'google')",
        "insert into factors(id, user_id, secret, status) values('f1', 'old', 'X', 'verified')",
        "insert into sessions(id, user_id, aal, created, revoked) values('old-r', 'old', 'aal1', 1774000000, 1)",
        "insert into activity(user_id, slot, refreshes, sign_ins) values('old', strftime('%s', '2025-09-01 09:00'), 0, 1),"
        " ('old', strftime('%s', '2026-03-20 09:00'), 0, 1), ('old', strftime('%s', '2026-03-26 09:00'), 3, 0),"
        " ('old', strftime('%s', '2026-04-01 09:00'), 2, 0)",
        // quiet@: created 00:30 on 26 October in Berlin (still the 25th in UTC), never confirmed;
        // used once, 22 days ago.
        "insert into users(id, email, confirmed, created_at, provider, hash) values('quiet', 'quiet@example.org', 0,"
        " '2025-10-25T22:30:00.000Z', 'email', x'01')",
        "insert into activity(user_id, slot, refreshes, sign_ins) values('quiet', strftime('%s', '2026-03-10 09:00'), 0, 1)",
        // gone@: an older row without the provider column or a password; its only activity row
        // counts nothing.
        "insert into users(id, email, confirmed, created_at) values('gone', 'gone@example.org', 1, '2025-01-01T12:00:00.000Z')",
        "insert into activity(user_id, slot, refreshes, sign_ins) values('gone', strftime('%s', '2026-03-31 09:00'), 0, 0)",
        "update row_security set rls = 0 where table_name = 'feedback'",
    };
    // The seven sessions start one second apart, so the newest is 1774692006, or 10:00:06, which
    // is the lastSignInAt expected for old@. With the revoked one above they make 8 sessions, 7 of
    // them live.
    for (int i = 0; i < 7; ++i) // 2026-03-28T10:00:00Z and on
        rows << QStringLiteral("insert into sessions(id, user_id, aal, created) values('old-%1', 'old', 'aal1', %2)")
                    .arg(i)
                    .arg(1774692000 + i);
    // One event a minute: i = 0 is 00:00 and i = 204 is 03:24. Hours and minutes are padded to two
    // digits so that the text is a valid ISO time and sorts in time order.
    for (int i = 0; i < 205; ++i) // older than anything the flows wrote
        rows << QStringLiteral("insert into events(at, kind, user_id) values('2026-02-01T%1:%2:00.000Z', 'signin', 'old')")
                    .arg(i / 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'));
    seed(rows);

    const QJsonObject o = overview(token(adminSession));
    const QJsonObject analytics = o["analytics"].toObject();
    // The backend's clock runs on from kNow, so just the start of the time is compared; anything
    // from 10:00 to 10:09 passes.
    EXPECT_TRUE(o["generatedAt"].toString().startsWith("2026-04-01T10:0")) << o["generatedAt"].toString().toStdString();
    EXPECT_TRUE(o["database"].toObject()["ok"].toBool());
    EXPECT_FALSE(o.contains("builds"));
    EXPECT_FALSE(analytics.contains("builds"));
    EXPECT_EQ(o["updateServer"].toObject(), (QJsonObject{{"reachable", false}}));
    EXPECT_FALSE(o.contains("liveVersion"));

    // Accounts, oldest first.
    QStringList emails;
    for (const QJsonValue &u : o["users"].toArray())
        emails << u.toObject()["email"].toString();
    // admin@ and ada@ come last because the flows made them at the backend's clock, later than the
    // seeded dates, and in this order.
    EXPECT_EQ(emails,
              (QStringList{"gone@example.org", "quiet@example.org", "old@example.org", "admin@example.org", "ada@example.org"}));
    const QJsonObject old = find(o["users"].toArray(), "email", "old@example.org");
    EXPECT_EQ(old["provider"].toString(), "google");
    EXPECT_EQ(old["lastSignInAt"].toString(), "2026-03-28T10:00:06.000Z");
    // This row has neither a provider nor a password hash, and such an account is reported as a
    // Google one.
    EXPECT_EQ(find(o["users"].toArray(), "email", "gone@example.org")["provider"].toString(), "google");
    const QJsonObject quiet = find(o["users"].toArray(), "email", "quiet@example.org");
    EXPECT_FALSE(quiet["confirmed"].toBool());
    // Its activity row holds a sign-in, but it has no row in sessions, and that is where the last
    // sign-in is taken from.
    EXPECT_FALSE(quiet.contains("lastSignInAt"));
    EXPECT_EQ(quiet["createdAt"].toString(), "2025-10-25T22:30:00.000Z");

    const QJsonObject oldUsage = find(analytics["perUser"].toArray(), "id", "old");
    // An account's own figures are not cut to the 180 days: 2025-09-01 lies before the window and
    // still counts. Refreshes are 0 + 0 + 3 + 2 = 5, and the 8 sessions include the revoked one.
    EXPECT_EQ(oldUsage["activeDays"].toInt(), 4);
    EXPECT_EQ(oldUsage["refreshes"].toInt(), 5);
    EXPECT_EQ(oldUsage["sessions"].toInt(), 8);
    EXPECT_EQ(oldUsage["liveSessions"].toInt(), 7);
    EXPECT_TRUE(oldUsage["mfa"].toBool());
    EXPECT_EQ(oldUsage["lastActive"].toString(), "2026-04-01");
    EXPECT_EQ(oldUsage["activeDates"].toArray(), (QJsonArray{"2025-09-01", "2026-03-20", "2026-03-26", "2026-04-01"}));
    EXPECT_FALSE(oldUsage.contains("build"));
    const QJsonObject adaUsage = find(analytics["perUser"].toArray(), "id", userID(ada));
    EXPECT_EQ(adaUsage["activeDays"].toInt(), 1);
    EXPECT_EQ(adaUsage["refreshes"].toInt(), 1);
    // The account has an activity row for 31 March, but with no refresh and no sign-in in it the
    // day does not count as active.
    EXPECT_EQ(find(analytics["perUser"].toArray(), "id", "gone")["activeDays"].toInt(), 0);

    // 180 days ending today in Berlin, zeros kept, one row a day across the clock change.
    const QJsonArray daily = analytics["daily"].toArray();
    // 4 October plus 179 days is 1 April, so the window holds 180 days with today as the last one.
    ASSERT_EQ(daily.size(), 180);
    EXPECT_EQ(daily.first().toObject()["day"].toString(), "2025-10-04");
    EXPECT_EQ(daily.last().toObject()["day"].toString(), "2026-04-01");
    qint64 signupsInWindow = 0;
    for (int i = 0; i < daily.size(); ++i) {
        // Each row is checked against calendar arithmetic. Stepping back in blocks of 24 hours
        // could repeat or skip a date around 26 October, which has 25 hours in Berlin, or 29
        // March, which has 23.
        EXPECT_EQ(daily[i].toObject()["day"].toString(), QDate(2025, 10, 4).addDays(i).toString(Qt::ISODate));
        signupsInWindow += daily[i].toObject()["signups"].toInteger();
    }
    EXPECT_EQ(signupsInWindow, 4); // gone@ signed up before the window
    struct DayRow
    {
        const char *day;
        int active, refreshes, signups, signIns;
    };
    // For 1 April, admin@, ada@ and old@ are active; refreshes are 2 from old@ and 1 from ada@;
    // sign-ups and sign-ins are the two made by the flows. 31 March stays at zero despite the row
    // of gone@, and the sign-up of quiet@ falls on 26 October, not the 25th.
    for (const DayRow &row : {DayRow{"2026-04-01", 3, 3, 2, 2}, DayRow{"2026-03-31", 0, 0, 0, 0},
                              DayRow{"2026-03-26", 1, 3, 0, 0}, DayRow{"2026-03-20", 1, 0, 1, 1}, DayRow{"2026-03-10", 1, 0, 0, 1},
                              DayRow{"2025-10-26", 0, 0, 1, 0}, DayRow{"2025-10-25", 0, 0, 0, 0}}) {
        const QJsonObject d = find(daily, "day", row.day);
        EXPECT_EQ(d["activeUsers"].toInt(), row.active) << row.day;
        EXPECT_EQ(d["refreshes"].toInt(), row.refreshes) << row.day;
        EXPECT_EQ(d["signups"].toInt(), row.signups) << row.day;
        EXPECT_EQ(d["signIns"].toInt(), row.signIns) << row.day;
    }

    EXPECT_EQ(analytics["weeklyActive"].toInt(), 3); // admin, ada, old
    EXPECT_EQ(analytics["monthlyActive"].toInt(), 4); // and quiet
    // old@ alone was active on more than one day. admin@, ada@ and quiet@ have one day each, and
    // gone@, with none, is in neither count.
    EXPECT_EQ(analytics["returningUsers"].toInt(), 1);
    EXPECT_EQ(analytics["oneDayUsers"].toInt(), 3);
    // Seven of old@ and one each for admin@ and ada@.
    EXPECT_EQ(analytics["liveSessions"].toInt(), 9);
    EXPECT_EQ(analytics["twoFactorUsers"].toInt(), 1);
    EXPECT_EQ(analytics["unconfirmed"].toInt(), 1);

    const QJsonArray methods = analytics["signInMethods"].toArray();
    ASSERT_EQ(methods.size(), 2);
    EXPECT_EQ(methods[0].toObject()["provider"].toString(), "email");
    // By email: quiet@, admin@ and ada@, of which the last two are new within 30 days. By Google:
    // old@ and gone@, of which old@, created 12 days earlier, is new.
    EXPECT_EQ(methods[0].toObject()["accounts"].toInt(), 3);
    EXPECT_EQ(methods[0].toObject()["newLast30"].toInt(), 2);
    EXPECT_TRUE(methods[0].toObject()["lastUsed"].toString().startsWith("2026-04-01T10:0"));
    EXPECT_EQ(methods[1].toObject()["provider"].toString(), "google");
    EXPECT_EQ(methods[1].toObject()["accounts"].toInt(), 2);
    EXPECT_EQ(methods[1].toObject()["newLast30"].toInt(), 1);
    EXPECT_EQ(methods[1].toObject()["lastUsed"].toString(), "2026-03-28T10:00:06.000Z");

    // Events: the newest 200 of 213, newest first, the flows' own at the top.
    const QJsonArray events = analytics["events"].toArray();
    ASSERT_EQ(events.size(), 200);
    QStringList kinds;
    for (int i = 0; i < 8; ++i)
        kinds << events[i].toObject()["kind"].toString();
    // Newest first, so each account's sign-up reads backwards: signin, confirmed, signup. The top
    // two belong to ada@, followed by her sign-up and then that of admin@.
    EXPECT_EQ(kinds, (QStringList{"change", "feedback", "signin", "confirmed", "signup", "signin", "confirmed", "signup"}));
    EXPECT_EQ(events[0].toObject()["detail"].toString(), "update profiles");
    EXPECT_EQ(events[0].toObject()["userId"].toString(), userID(ada));
    EXPECT_EQ(events[1].toObject()["detail"].toString(), "4");
    EXPECT_EQ(events[4].toObject()["detail"].toString(), "email");
    // The flows' 8 events leave room for 192 of the 205 seeded ones. Those are i = 204 down to i =
    // 13, hence 03:24 at index 8 and 00:13 at index 199.
    EXPECT_EQ(events[8].toObject()["at"].toString(), "2026-02-01T03:24:00.000Z");
    EXPECT_EQ(events[199].toObject()["at"].toString(), "2026-02-01T00:13:00.000Z");

    const QJsonArray audit = o["audit"].toArray();
    ASSERT_EQ(audit.size(), 1);
    EXPECT_EQ(audit[0].toObject()["action"].toString(), "update");
    EXPECT_EQ(audit[0].toObject()["table"].toString(), "profiles");
    EXPECT_EQ(audit[0].toObject()["account"].toString(), "ada@example.org");
    const QJsonArray feedback = o["feedback"].toArray();
    ASSERT_EQ(feedback.size(), 1);
    EXPECT_EQ(feedback[0].toObject()["email"].toString(), "ada@example.org");
    EXPECT_EQ(feedback[0].toObject()["rating"].toInt(), 4);
    EXPECT_EQ(feedback[0].toObject()["message"].toString(), "Lovely");

    const QJsonObject database = analytics["database"].toObject();
    EXPECT_GT(database["sizeMB"].toDouble(), 0.0);
    // Accounts inserted straight into users get no profile, so just the two made through the
    // sign-up flow are counted.
    EXPECT_EQ(database["profiles"].toInt(), 2);
    EXPECT_EQ(database["feedback"].toInt(), 1);
    EXPECT_EQ(database["auditEntries"].toInt(), 1);

    const QJsonObject security = o["security"].toObject();
    // The rls value is read from the row_security table, where the seeded update switched it off
    // for feedback.
    EXPECT_EQ(security["tables"].toArray(),
              (QJsonArray{QJsonObject{{"table", "feedback"}, {"rls", false}}, QJsonObject{{"table", "profiles"}, {"rls", true}}}));
    EXPECT_EQ(security["exposedFunctions"].toArray(), QJsonArray());
    EXPECT_EQ(security["admins"].toArray(), QJsonArray{userID(adminSession)});
}

// The console names its zone and the backend cuts every day in it, on both sides of the
// console's midnight: people, sign-ins and sign-ups per day, each account's days, the weekly,
// returning and one-day counts. A console that names no zone (an older one) or no known zone gets
// the backend's own days. Either way the reply names the zone its days are in.
TEST_F(DevBackendAdmin, DaysAreCutInTheZoneTheConsoleNames)
{
    struct Day
    {
        const char *day;
        int active, signIns, signups;
    };
    struct Figures
    {
        // These are matched against the end of the 180 rows, so a list of two stands for yesterday
        // and today in the zone in question.
        QList<Day> lastDays; // today last
        // Expected active dates by account id, oldest first, since the last entry also serves as
        // the expected lastActive. An account left out of the hash is not checked on its own.
        QHash<QString, QStringList> dates;
        int weekly, returning, oneDay;
    };
    struct Pair
    {
        const char *name;
        const char *backendZone;
        const char *now;
        const char *consoleZone;
        // Accounts: id, when it signed up, and its activity (when, refreshes, sign-ins).
        struct Use
        {
            const char *at;
            int refreshes, signIns;
        };
        struct Account
        {
            const char *id;
            const char *created;
            QList<Use> use;
        };
        QList<Account> accounts;
        Figures inConsoleZone, inBackendZone; // the administrator's sign-in at `now` included
    };
    // The same rows are counted in both zones. In the first pair "both" is active at 06:45 and
    // 07:15 UTC on 10 March: one day in UTC, but the 9th and the 10th in Los Angeles, so returning
    // goes from 0 to 1 and one-day from 5 to 4. In the second pair its 11:00 UTC use is exactly
    // midnight in Auckland and belongs to the day that begins there.
    const QList<Pair> pairs{
        // 03:30 UTC on 11 March is 20:30 on the 10th in Los Angeles (summer time since the 8th).
        {"a console in Los Angeles, the backend in UTC",
         "UTC",
         "2026-03-11T03:30:00Z",
         "America/Los_Angeles",
         {{"early", "2026-03-10 06:00", {{"2026-03-10 06:00", 0, 1}}},
          {"day", "2026-03-10 20:00", {{"2026-03-10 20:00", 0, 1}}},
          {"late", "2026-03-11 02:00", {{"2026-03-11 02:00", 2, 1}}},
          // 23:45 and 00:15 in Los Angeles: two of its days, one day in UTC.
          {"both", "2026-02-01 12:00", {{"2026-03-10 06:45", 0, 1}, {"2026-03-10 07:15", 1, 0}}}},
         {{{"2026-03-09", 2, 2, 1}, {"2026-03-10", 4, 3, 3}},
          {{"early", {"2026-03-09"}}, {"late", {"2026-03-10"}}, {"both", {"2026-03-09", "2026-03-10"}}},
          5,
          1,
          4},
         {{{"2026-03-10", 3, 3, 2}, {"2026-03-11", 2, 2, 2}},
          {{"early", {"2026-03-10"}}, {"late", {"2026-03-11"}}, {"both", {"2026-03-10"}}},
          5,
          0,
          5}},
        // 12:30 UTC on 10 March is 01:30 on the 11th in Auckland (UTC+13); 11:00 UTC is its midnight.
        {"a console in Auckland, the backend in UTC",
         "UTC",
         "2026-03-10T12:30:00Z",
         "Pacific/Auckland",
         {{"before", "2026-03-10 10:30", {{"2026-03-10 10:30", 0, 1}}},
          {"after", "2026-03-10 11:15", {{"2026-03-10 11:15", 0, 1}}},
          {"both", "2026-02-01 12:00", {{"2026-03-10 10:45", 0, 1}, {"2026-03-10 11:00", 1, 0}}}},
         {{{"2026-03-10", 2, 2, 1}, {"2026-03-11", 3, 2, 2}},
          {{"before", {"2026-03-10"}}, {"after", {"2026-03-11"}}, {"both", {"2026-03-10", "2026-03-11"}}},
          4,
          1,
          3},
         {{{"2026-03-09", 0, 0, 0}, {"2026-03-10", 4, 4, 3}},
          {{"before", {"2026-03-10"}}, {"after", {"2026-03-10"}}, {"both", {"2026-03-10"}}},
          4,
          0,
          4}},
    };
    for (const Pair &p : pairs) {
        SCOPED_TRACE(p.name);
        // Both pairs use the id "both" and sign up the same administrator, so the second has to
        // start on an empty database. The file is removed while no backend is running: the
        // previous round stopped it at its end.
        freshDatabase();
        start({}, QLatin1String(p.backendZone), QLatin1String(p.now));
        const QString access = token(account(QStringLiteral("admin@example.org")));
        QStringList rows;
        for (const auto &a : p.accounts) {
            // QString::arg() replaces a percent sign followed by a digit, so strftime's own %Y, %m
            // or %s pass through untouched. Giving both values in one arg() call fills them in a
            // single pass, and %1 is filled in both places.
            rows << QStringLiteral("insert into users(id, email, confirmed, created_at) values('%1', '%1@example.org', 1, "
                                   "strftime('%Y-%m-%dT%H:%M:%fZ', '%2'))")
                        .arg(QLatin1String(a.id), QLatin1String(a.created));
            for (const auto &u : a.use)
                rows << QStringLiteral("insert into activity(user_id, slot, refreshes, sign_ins) values('%1', strftime('%s', '%2'), %3, %4)")
                            .arg(QLatin1String(a.id), QLatin1String(u.at))
                            .arg(u.refreshes)
                            .arg(u.signIns);
        }
        seed(rows);

        // Compares one overview with one set of figures. It returns nothing, so that ASSERT_EQ may
        // be used in it; a wrong number of days ends this comparison before the rows are indexed,
        // while the test goes on to the next zone.
        const auto expect = [&](const QJsonObject &o, const Figures &f, const char *zone) {
            const QJsonObject analytics = o["analytics"].toObject();
            EXPECT_EQ(analytics["timeZone"].toString(), QLatin1String(zone)) << "the reply names the zone of its days";
            const QJsonArray daily = analytics["daily"].toArray();
            ASSERT_EQ(daily.size(), 180);
            for (qsizetype i = 0; i < f.lastDays.size(); ++i) {
                const Day &want = f.lastDays[i];
                // Counts from the end: with 180 rows and two expected days, i = 0 is row 178 and i
                // = 1 is row 179, which is today.
                const QJsonObject got = daily[daily.size() - f.lastDays.size() + i].toObject();
                EXPECT_EQ(got["day"].toString(), QLatin1String(want.day));
                EXPECT_EQ(got["activeUsers"].toInt(), want.active) << want.day;
                EXPECT_EQ(got["signIns"].toInt(), want.signIns) << want.day;
                EXPECT_EQ(got["signups"].toInt(), want.signups) << want.day;
            }
            for (auto it = f.dates.cbegin(); it != f.dates.cend(); ++it) {
                const QJsonObject usage = find(analytics["perUser"].toArray(), "id", it.key());
                EXPECT_EQ(usage["activeDates"].toArray(), QJsonArray::fromStringList(it.value())) << it.key().toStdString();
                EXPECT_EQ(usage["lastActive"].toString(), it.value().last()) << it.key().toStdString();
            }
            EXPECT_EQ(analytics["weeklyActive"].toInt(), f.weekly);
            EXPECT_EQ(analytics["returningUsers"].toInt(), f.returning);
            EXPECT_EQ(analytics["oneDayUsers"].toInt(), f.oneDay);
        };
        {
            SCOPED_TRACE("in the console's zone");
            expect(overview(access, QLatin1String(p.consoleZone)), p.inConsoleZone, p.consoleZone);
        }
        // The two unknown names are sent to the backend as they stand. They must not make the call
        // fail, as overview() expects a 200, and the reply must name the backend's own zone, not
        // the one asked for.
        for (const char *none : {"", "../../../etc/localtime", "Mars/Olympus_Mons"}) {
            SCOPED_TRACE(std::string("in the backend's zone, asked for '") + none + "'");
            expect(overview(access, QLatin1String(none)), p.inBackendZone, p.backendZone);
        }
        backend.stop();
    }
}

// A database the backend wrote when it counted activity per day of its zone keeps each day's
// counts on that day, the first day of summer time included, and is moved only once.
TEST_F(DevBackendAdmin, AnOlderDatabasesDailyActivityKeepsItsDays)
{
    // Runs before the first start, so the backend finds an activity table keyed by day where it
    // now uses slots. 29 March 2026 is the day Berlin's clocks go forward, where a wrong offset
    // could push the counts onto a neighbouring day.
    seed({"create table activity(user_id text, day text, refreshes integer default 0, sign_ins integer default 0,"
          " primary key(user_id, day))",
          "insert into activity(user_id, day, refreshes, sign_ins) values('old', '2026-03-29', 2, 1), ('old', '2026-03-31', 0, 1)"});
    // The second run starts on the database the first one left. Moving the rows again would show
    // as changed figures, for instance refreshes of 4 in place of 2.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        start();
        const QString access = token(session(QStringLiteral("admin@example.org")));
        // The seed before the start made just the activity table, so the account's row has to wait
        // until the backend has set up users. The database lasts into the second run, so the row
        // is added once.
        if (run == 0)
            seed({"insert into users(id, email, confirmed, created_at) values('old', 'old@example.org', 1, '2026-03-01T09:00:00.000Z')"});
        const QJsonObject analytics = overview(access)["analytics"].toObject();
        const QJsonObject old = find(analytics["perUser"].toArray(), "id", "old");
        EXPECT_EQ(old["activeDates"].toArray(), (QJsonArray{"2026-03-29", "2026-03-31"}));
        EXPECT_EQ(old["refreshes"].toInt(), 2);
        const QJsonObject day = find(analytics["daily"].toArray(), "day", "2026-03-29");
        EXPECT_EQ(day["activeUsers"].toInt(), 1);
        EXPECT_EQ(day["refreshes"].toInt(), 2);
        EXPECT_EQ(day["signIns"].toInt(), 1);
        backend.stop();
    }
}

// A ban ends the sessions and refuses sign-ins and refreshes; the unban lets the account sign in again.
TEST_F(DevBackendAdmin, BanRefusesSignInsUntilUnbanned)
{
    start();
    const QJsonObject adminSession = account(QStringLiteral("admin@example.org"));
    const QJsonObject student = account(QStringLiteral("ban.me@example.org"));
    const QString access = token(adminSession);

    // An unknown account is 404. An administrator's own account can be neither banned nor
    // unbanned, and an action other than these two is refused, all with 400 and an error text.
    for (const auto &[body, status] : {std::pair{QJsonObject{{"action", "ban"}, {"userId", "no-such-id"}}, 404},
                                       std::pair{QJsonObject{{"action", "ban"}, {"userId", userID(adminSession)}}, 400},
                                       std::pair{QJsonObject{{"action", "unban"}, {"userId", userID(adminSession)}}, 400},
                                       std::pair{QJsonObject{{"action", "delete"}, {"userId", userID(student)}}, 400}}) {
        const Answer a = admin(access, body);
        EXPECT_EQ(a.status, status) << a.body.toStdString();
        EXPECT_FALSE(a.object()["error"].toString().isEmpty()) << a.body.toStdString();
    }
    // The refused ban had no effect on the administrator, who can still sign in.
    EXPECT_EQ(signIn(QStringLiteral("admin@example.org")).status, 200);

    ASSERT_EQ(admin(access, {{"action", "ban"}, {"userId", userID(student)}}).status, 200);
    // The access token itself is unchanged and was accepted as a session a moment ago; it is
    // refused now because the ban ended the session behind it. The refresh token fails for the
    // same account, so the student cannot get a new one either.
    EXPECT_EQ(send(QStringLiteral("/auth/v1/user"), {}, token(student), "GET").status, 401);
    EXPECT_EQ(send(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), {{"refresh_token", student["refresh_token"]}}).status,
              400);
    const Answer refused = signIn(QStringLiteral("ban.me@example.org"));
    // The password is right, so the separate error_code is what tells a ban from a mistyped
    // password.
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.object()["error_code"].toString(), "user_banned");
    // A code sent to the address signs no one in either.
    ASSERT_EQ(send(QStringLiteral("/auth/v1/otp"), {{"email", "ban.me@example.org"}}).status, 200);
    // Asking for a code is still answered with 200 for a banned account; the refusal comes when
    // the code is used.
    EXPECT_EQ(send(QStringLiteral("/auth/v1/verify"),
                   {{"email", "ban.me@example.org"}, {"type", "email"}, {"token", backend.lastCode("ban.me@example.org", "email")}})
                  .status,
              400);

    QJsonObject o = overview(access);
    EXPECT_TRUE(find(o["users"].toArray(), "email", "ban.me@example.org")["banned"].toBool());
    EXPECT_EQ(find(o["analytics"].toObject()["perUser"].toArray(), "id", userID(student))["liveSessions"].toInt(), 0);
    // The audit list has its newest entry first, so the action just taken is at the top, here the
    // ban and further down the unban.
    EXPECT_EQ(o["audit"].toArray().first().toObject()["action"].toString(), "ban");
    EXPECT_EQ(o["audit"].toArray().first().toObject()["account"].toString(), "ban.me@example.org");

    ASSERT_EQ(admin(access, {{"action", "unban"}, {"userId", userID(student)}}).status, 200);
    const Answer back = signIn(QStringLiteral("ban.me@example.org"));
    EXPECT_EQ(back.status, 200) << back.body.toStdString();
    // The unban opens nothing by itself: the account needs a new sign-in, and it is that new
    // session which works here.
    EXPECT_EQ(send(QStringLiteral("/auth/v1/user"), {}, token(back.object()), "GET").status, 200);
    // The sessions the ban ended stay ended.
    EXPECT_EQ(send(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), {{"refresh_token", student["refresh_token"]}}).status,
              400);
    o = overview(access);
    EXPECT_FALSE(find(o["users"].toArray(), "email", "ban.me@example.org")["banned"].toBool());
    EXPECT_EQ(o["audit"].toArray().first().toObject()["action"].toString(), "unban");
}

// The update site's manifest, as the application's updater would read it: reported as the live
// release, asked again no sooner than ten seconds later, and given three seconds to answer.
TEST_F(DevBackendAdmin, ReportsTheUpdateSite)
{
    struct Case
    {
        const char *name;
        HttpTestServer::Reply reply;
        // The log text to wait for before the overview is asked, so that the update site's result
        // is already known by then.
        QByteArray logged;
        QJsonObject updateServer;
        QJsonObject liveVersion;
    };
    HttpTestServer::Reply manifest;
    // The sha256 is in the manifest but not in the expected liveVersion: the overview passes on
    // the version, build, notes and maintenance flag alone.
    manifest.body = R"({"version":"1.4.0","build":412,"notes":"Fixes","maintenanceMode":true,"sha256":"ab"})";
    HttpTestServer::Reply missing;
    missing.status = 404;
    HttpTestServer::Reply silent;
    // With the reply held back, the backend gives up after its own time limit and logs a status of
    // 0; the overview then carries no status at all. The 8-second wait for the log leaves room for
    // the three seconds this takes.
    silent.held = true;
    const QList<Case> cases{
        {"a manifest",
         manifest,
         "update site answered 200",
         {{"reachable", true}, {"status", 200}},
         {{"version", "1.4.0"}, {"build", 412}, {"notes", "Fixes"}, {"maintenanceMode", true}}},
        {"no manifest", missing, "update site answered 404", {{"reachable", false}, {"status", 404}}, {}},
        {"no answer", silent, "update site answered 0", {{"reachable", false}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer site;
        ASSERT_TRUE(site.start());
        // The reply is set up before the backend starts, because the backend asks for the manifest
        // as it starts.
        site.on("GET", "/version.json", c.reply);
        start({"--update-site", site.baseUrl().toString()});
        // Asked once at start; the overview reports the answer without waiting for one.
        ASSERT_TRUE(backend.waitForLog(c.logged, 8000));
        // session() and not account(): the database is kept between the cases, so the
        // administrator is signed up in the first and signs in during the others.
        const QJsonObject adminSession = session(QStringLiteral("admin@example.org"));
        const QJsonObject o = overview(token(adminSession));
        QJsonObject updateServer = o["updateServer"].toObject();
        if (c.updateServer.contains("status")) {
            // The time taken differs from run to run, so it is removed before the whole object is
            // compared. The default of -1 makes a missing "ms" fail here; when the site gave no
            // answer "ms" stays in the comparison, and would fail it if present.
            EXPECT_GE(updateServer.take("ms").toInteger(-1), 0);
        }
        EXPECT_EQ(updateServer, c.updateServer);
        EXPECT_EQ(o["liveVersion"].toObject(), c.liveVersion);
        // An absent liveVersion also reads as an empty object in the line above, so its absence is
        // checked separately.
        EXPECT_EQ(o.contains("liveVersion"), !c.liveVersion.isEmpty());
        // A second overview right after asks the site no second time.
        overview(token(adminSession));
        // One request in all, the one made at start, although two overviews have been served
        // since; this holds for failed answers as well as for a good one.
        EXPECT_EQ(site.requests().size(), 1);
        backend.stop();
    }
}

#endif
