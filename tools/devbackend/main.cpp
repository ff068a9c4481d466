// A loopback stand-in for the account backend: the authentication, table and function calls
// Sarvel makes, over SQLite. Development and test tooling only; it listens on 127.0.0.1 alone and
// prints its port on the first line of standard output.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrlQuery>
#include <QUuid>
#include <QtEndian>

#include "BoundedTcpServer.h"
#include "account/CommonPasswords.h"

#include <QRegularExpression>
#include <QSet>

#include <qrencode.h>

#include <cstdio>
#include <optional>

namespace {

using Status = QHttpServerResponder::StatusCode;

QByteArray b64url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray randomBytes(int n)
{
    QByteArray data(n, Qt::Uninitialized);
    QRandomGenerator::system()->generate(data.begin(), data.end());
    return data;
}

QString randomToken(int bytes = 32)
{
    return QString::fromLatin1(b64url(randomBytes(bytes)));
}

QString sixDigits()
{
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
}

QJsonObject bodyOf(const QHttpServerRequest &r)
{
    return QJsonDocument::fromJson(r.body()).object();
}

QHttpServerResponse error(Status status, const QString &code, const QString &message)
{
    return QHttpServerResponse(QJsonObject{{"error_code", code}, {"msg", message}, {"code", int(status)}}, status);
}

QString isoNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// RFC 4648 base32, no padding (authenticator apps read it).
QString base32(const QByteArray &data)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QString out;
    int buffer = 0, bits = 0;
    for (unsigned char c : data) {
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 5) {
            out += QLatin1Char(alphabet[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    if (bits > 0)
        out += QLatin1Char(alphabet[(buffer << (5 - bits)) & 31]);
    return out;
}

// RFC 6238 with HMAC-SHA1, 30-second steps and 6 digits.
QString totp(const QByteArray &key, qint64 step)
{
    QByteArray counter(8, '\0');
    qToBigEndian<quint64>(quint64(step), counter.data());
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, key, QCryptographicHash::Sha1);
    const int offset = mac.at(mac.size() - 1) & 0x0f;
    const quint32 binary = (quint32(uchar(mac[offset]) & 0x7f) << 24) | (quint32(uchar(mac[offset + 1])) << 16)
        | (quint32(uchar(mac[offset + 2])) << 8) | quint32(uchar(mac[offset + 3]));
    return QStringLiteral("%1").arg(binary % 1000000, 6, 10, QLatin1Char('0'));
}

QString qrSvg(const QString &text)
{
    QRcode *code = QRcode_encodeString(text.toUtf8().constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        return {};
    const int size = code->width;
    const int margin = 4;
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %1\" shape-rendering=\"crispEdges\">"
                                 "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/><path fill=\"#000\" d=\"")
                      .arg(size + 2 * margin);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (code->data[y * size + x] & 1)
                svg += QStringLiteral("M%1 %2h1v1h-1z").arg(x + margin).arg(y + margin);
    svg += QStringLiteral("\"/></svg>");
    QRcode_free(code);
    return svg;
}

class DevBackend
{
public:
    static constexpr int kMaxCodeTries = 5;
    static constexpr int kMaxFailures = 10;
    static constexpr qint64 kFailureWindow = 300;

    QString publishableKey;
    QByteArray dummySalt = randomBytes(16);
    QHash<QString, QList<qint64>> failures;
    // SHA-1 digests (upper-case hex) of the passwords the range interface lists as breached.
    QSet<QByteArray> breached;
    QByteArray jwtSecret = randomBytes(32);
    qint64 accessSeconds = 3600;
    QString dataDir;
    QStringList admins;
    qint64 codeInterval = 60;

    bool open()
    {
        QDir().mkpath(dataDir);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QDir(dataDir).filePath(QStringLiteral("devbackend.sqlite")));
        if (!db.open())
            return false;
        const char *schema[] = {
            "create table if not exists users(id text primary key, email text unique, salt blob, hash blob,"
            " confirmed integer, banned integer default 0, created_at text, full_name text)",
            "create table if not exists codes(email text, type text, code text, created integer, used integer default 0)",
            "create table if not exists sessions(id text primary key, user_id text, aal text, created integer, revoked integer default 0)",
            "create table if not exists refresh_tokens(token text primary key, session_id text, used integer default 0)",
            "create table if not exists factors(id text primary key, user_id text, secret text, status text, friendly_name text)",
            "create table if not exists challenges(id text primary key, factor_id text, created integer)",
            "create table if not exists auth_codes(code text primary key, user_id text, challenge text, created integer, used integer default 0)",
            "create table if not exists profiles(id text primary key, email text, full_name text, avatar_url text, plan text,"
            " created_at text, birth_month integer, birth_year integer, terms_agreed_at text)",
            "create table if not exists feedback(id integer primary key autoincrement, user_id text, rating integer,"
            " message text, app_version text, created_at text)",
            "create table if not exists form_tokens(token text primary key, challenge text, created integer, used integer default 0)",
        };
        for (const char *s : schema) {
            QSqlQuery q;
            if (!q.exec(QString::fromLatin1(s))) {
                fprintf(stderr, "devbackend: %s\n", qPrintable(q.lastError().text()));
                return false;
            }
        }
        // Columns later versions added; an older database gains them, a newer one already has them.
        for (const char *s : {"alter table codes add column tries integer default 0",
                              "alter table challenges add column tries integer default 0"}) {
            QSqlQuery q;
            q.exec(QString::fromLatin1(s));
        }
        return true;
    }

    // --- tokens

    QString sign(const QJsonObject &claims) const
    {
        const QByteArray head = b64url(QJsonDocument(QJsonObject{{"alg", "HS256"}, {"typ", "JWT"}}).toJson(QJsonDocument::Compact));
        const QByteArray body = b64url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
        const QByteArray mac = QMessageAuthenticationCode::hash(head + '.' + body, jwtSecret, QCryptographicHash::Sha256);
        return QString::fromLatin1(head + '.' + body + '.' + b64url(mac));
    }

    struct Caller
    {
        QString userID;
        QString sessionID;
        QString aal;
        QString email;
    };

    std::optional<Caller> caller(const QHttpServerRequest &r) const
    {
        const QByteArray auth = r.value("Authorization");
        if (!auth.startsWith("Bearer "))
            return std::nullopt;
        const QList<QByteArray> parts = auth.mid(7).split('.');
        if (parts.size() != 3)
            return std::nullopt;
        const QByteArray mac = QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], jwtSecret, QCryptographicHash::Sha256);
        if (b64url(mac) != parts[2])
            return std::nullopt;
        const QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
        if (claims.value("exp").toInteger() <= QDateTime::currentSecsSinceEpoch())
            return std::nullopt;
        QSqlQuery q;
        q.prepare("select s.user_id, s.aal, u.email from sessions s join users u on u.id = s.user_id where s.id = ? and s.revoked = 0 and u.banned = 0");
        q.addBindValue(claims.value("session_id").toString());
        if (!q.exec() || !q.next())
            return std::nullopt;
        return Caller{q.value(0).toString(), claims.value("session_id").toString(), q.value(1).toString(), q.value(2).toString()};
    }

    QJsonObject userObject(const QString &userID) const
    {
        QSqlQuery q;
        q.prepare("select email, created_at, full_name, confirmed from users where id = ?");
        q.addBindValue(userID);
        if (!q.exec() || !q.next())
            return {};
        QJsonArray factors;
        QSqlQuery f;
        f.prepare("select id, status, friendly_name from factors where user_id = ?");
        f.addBindValue(userID);
        f.exec();
        while (f.next())
            factors.append(QJsonObject{{"id", f.value(0).toString()}, {"factor_type", "totp"}, {"status", f.value(1).toString()},
                                       {"friendly_name", f.value(2).toString()}});
        QJsonObject meta;
        if (!q.value(2).toString().isEmpty())
            meta.insert("full_name", q.value(2).toString());
        return {{"id", userID}, {"email", q.value(0).toString()}, {"created_at", q.value(1).toString()},
                {"factors", factors}, {"user_metadata", meta}, {"aud", "authenticated"},
                {"email_confirmed_at", q.value(3).toInt() ? QJsonValue(q.value(1).toString()) : QJsonValue()}};
    }

    QJsonObject issue(const QString &userID, const QString &sessionID, const QString &aal) const
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QSqlQuery e;
        e.prepare("select email from users where id = ?");
        e.addBindValue(userID);
        e.exec();
        const QString email = e.next() ? e.value(0).toString() : QString();
        const QString access = sign({{"sub", userID}, {"email", email}, {"aal", aal}, {"session_id", sessionID},
                                     {"role", "authenticated"}, {"iat", now}, {"exp", now + accessSeconds}});
        const QString refresh = randomToken();
        QSqlQuery q;
        q.prepare("insert into refresh_tokens(token, session_id) values(?, ?)");
        q.addBindValue(refresh);
        q.addBindValue(sessionID);
        q.exec();
        return {{"access_token", access}, {"token_type", "bearer"}, {"expires_in", accessSeconds},
                {"expires_at", now + accessSeconds}, {"refresh_token", refresh}, {"user", userObject(userID)}};
    }

    QJsonObject newSession(const QString &userID, const QString &aal = QStringLiteral("aal1")) const
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QSqlQuery q;
        q.prepare("insert into sessions(id, user_id, aal, created) values(?, ?, ?, ?)");
        q.addBindValue(id);
        q.addBindValue(userID);
        q.addBindValue(aal);
        q.addBindValue(QDateTime::currentSecsSinceEpoch());
        q.exec();
        return issue(userID, id, aal);
    }

    // --- users and codes

    std::optional<QString> userByEmail(const QString &email, bool *confirmed = nullptr) const
    {
        QSqlQuery q;
        q.prepare("select id, confirmed from users where email = ?");
        q.addBindValue(email.toLower());
        if (!q.exec() || !q.next())
            return std::nullopt;
        if (confirmed)
            *confirmed = q.value(1).toInt() != 0;
        return q.value(0).toString();
    }

    QString createUser(const QString &email, const QString &password, bool confirmed) const
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QByteArray salt = randomBytes(16);
        QSqlQuery q;
        q.prepare("insert into users(id, email, salt, hash, confirmed, created_at) values(?, ?, ?, ?, ?, ?)");
        q.addBindValue(id);
        q.addBindValue(email.toLower());
        q.addBindValue(salt);
        q.addBindValue(password.isEmpty() ? QByteArray() : hashPassword(password, salt));
        q.addBindValue(confirmed ? 1 : 0);
        q.addBindValue(isoNow());
        q.exec();
        QSqlQuery p;
        p.prepare("insert into profiles(id, email, plan, created_at) values(?, ?, 'free', ?)");
        p.addBindValue(id);
        p.addBindValue(email.toLower());
        p.addBindValue(isoNow());
        p.exec();
        return id;
    }

    static QByteArray hashPassword(const QString &password, const QByteArray &salt)
    {
        return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 60000, 32);
    }

    bool passwordMatches(const QString &userID, const QString &password) const
    {
        QSqlQuery q;
        q.prepare("select salt, hash from users where id = ?");
        q.addBindValue(userID);
        if (!q.exec() || !q.next() || q.value(1).toByteArray().isEmpty()) {
            // The same work as for a real account, so the time taken tells nothing.
            hashPassword(password, dummySalt);
            return false;
        }
        return hashPassword(password, q.value(0).toByteArray()) == q.value(1).toByteArray();
    }

    bool hasPassword(const QString &userID) const
    {
        QSqlQuery q;
        q.prepare("select length(hash) from users where id = ?");
        q.addBindValue(userID);
        return q.exec() && q.next() && q.value(0).toInt() > 0;
    }

    // Failed password sign-ins per address in the last five minutes.
    bool tooManyFailures(const QString &email)
    {
        QList<qint64> &times = failures[email];
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        times.removeIf([now](qint64 t) { return t <= now - kFailureWindow; });
        if (times.isEmpty())
            failures.remove(email);
        return failures.value(email).size() >= kMaxFailures;
    }
    void recordFailure(const QString &email)
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Many addresses tried once each must not grow the table without end.
        if (failures.size() > 10000) {
            for (auto it = failures.begin(); it != failures.end();)
                it = it->last() <= now - kFailureWindow ? failures.erase(it) : std::next(it);
        }
        failures[email].append(now);
    }

    // Mails a code: false when one went to the address within the last minute.
    bool mail(const QString &email, const QString &type)
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QSqlQuery recent;
        recent.prepare("select count(*) from codes where email = ? and created > ?");
        recent.addBindValue(email);
        recent.addBindValue(now - codeInterval);
        if (codeInterval > 0 && recent.exec() && recent.next() && recent.value(0).toInt() > 0)
            return false;
        const QString code = sixDigits();
        // A new code voids the older ones of its kind.
        QSqlQuery old;
        old.prepare("update codes set used = 1 where email = ? and type = ? and used = 0");
        old.addBindValue(email);
        old.addBindValue(type);
        old.exec();
        QSqlQuery q;
        q.prepare("insert into codes(email, type, code, created) values(?, ?, ?, ?)");
        q.addBindValue(email);
        q.addBindValue(type);
        q.addBindValue(code);
        q.addBindValue(now);
        q.exec();
        QFile outbox(QDir(dataDir).filePath(QStringLiteral("outbox.jsonl")));
        if (outbox.open(QIODevice::Append)) {
            outbox.write(QJsonDocument(QJsonObject{{"to", email}, {"type", type}, {"code", code}, {"at", isoNow()}}).toJson(QJsonDocument::Compact) + '\n');
            outbox.close();
        }
        fprintf(stderr, "devbackend: %s code for %s: %s\n", qPrintable(type), qPrintable(email), qPrintable(code));
        fflush(stderr);
        return true;
    }

    // Takes a live code of one of `types`; a wrong guess counts against every live code of
    // those kinds, and the fifth voids them.
    bool takeCode(const QString &email, const QStringList &types, const QString &code)
    {
        QSqlQuery q;
        q.prepare("select rowid, type, code from codes where email = ? and used = 0 and created > ?");
        q.addBindValue(email);
        q.addBindValue(QDateTime::currentSecsSinceEpoch() - 600);
        if (!q.exec())
            return false;
        QVariantList live;
        while (q.next()) {
            if (!types.contains(q.value(1).toString()))
                continue;
            if (!code.isEmpty() && q.value(2).toString() == code) {
                QSqlQuery u;
                u.prepare("update codes set used = 1 where rowid = ?");
                u.addBindValue(q.value(0));
                u.exec();
                return true;
            }
            live.append(q.value(0));
        }
        for (const QVariant &rowid : live) {
            QSqlQuery u;
            u.prepare("update codes set tries = coalesce(tries, 0) + 1,"
                      " used = case when coalesce(tries, 0) + 1 >= ? then 1 else used end where rowid = ?");
            u.addBindValue(kMaxCodeTries);
            u.addBindValue(rowid);
            u.exec();
        }
        return false;
    }

    // --- handlers

    QHttpServerResponse handle(const QHttpServerRequest &r)
    {
        if (r.value("apikey") != publishableKey.toUtf8())
            return error(Status::Unauthorized, "no_api_key", "Invalid API key");
        const QString path = r.url().path();
        const auto method = r.method();
        using M = QHttpServerRequest::Method;
        if (path == "/auth/v1/signup" && method == M::Post)
            return signup(r);
        if (path == "/auth/v1/token" && method == M::Post)
            return token(r);
        if (path == "/auth/v1/logout" && method == M::Post)
            return logout(r);
        if (path == "/auth/v1/otp" && method == M::Post)
            return otp(r);
        if (path == "/auth/v1/resend" && method == M::Post)
            return resend(r);
        if (path == "/auth/v1/verify" && method == M::Post)
            return verify(r);
        if (path == "/auth/v1/user" && method == M::Get)
            return getUser(r);
        if (path == "/auth/v1/user" && method == M::Put)
            return putUser(r);
        if (path == "/auth/v1/reauthenticate" && method == M::Get)
            return reauthenticate(r);
        if (path == "/auth/v1/factors" && method == M::Post)
            return enrol(r);
        if (path.startsWith("/auth/v1/factors/"))
            return factor(r, path.mid(int(qstrlen("/auth/v1/factors/"))));
        if (path == "/rest/v1/profiles")
            return profiles(r);
        if (path == "/rest/v1/feedback")
            return feedback(r);
        if (path == "/functions/v1/delete-account" && method == M::Post)
            return deleteAccount(r);
        if (path == "/functions/v1/admin-overview" && method == M::Post)
            return adminOverview(r);
        return error(Status::NotFound, "not_found", "No such path");
    }

    QHttpServerResponse signup(const QHttpServerRequest &r)
    {
        const QJsonObject b = bodyOf(r);
        const QString email = b.value("email").toString().trimmed().toLower();
        const QString password = b.value("password").toString();
        if (!email.contains('@') || password.size() < 6)
            return error(Status::UnprocessableEntity, "validation_failed", "Email and a password of 6 or more characters are required");
        bool confirmed = false;
        if (const auto existing = userByEmail(email, &confirmed)) {
            if (confirmed)
                return error(Status::UnprocessableEntity, "user_already_exists", "User already registered");
            if (!mail(email, "signup"))
                return error(Status::TooManyRequests, "over_email_send_rate_limit", "Wait a minute");
            // Whoever proves the mailbox sets the password: one chosen by an earlier, unproven
            // sign-up of the same address must not survive the confirmation.
            const QByteArray salt = randomBytes(16);
            QSqlQuery u;
            u.prepare("update users set salt = ?, hash = ? where id = ?");
            u.addBindValue(salt);
            u.addBindValue(hashPassword(password, salt));
            u.addBindValue(*existing);
            u.exec();
            return QHttpServerResponse(userObject(*existing));
        }
        const QString id = createUser(email, password, false);
        mail(email, "signup");
        return QHttpServerResponse(userObject(id));
    }

    QHttpServerResponse token(const QHttpServerRequest &r)
    {
        const QString grant = r.query().queryItemValue("grant_type");
        const QJsonObject b = bodyOf(r);
        if (grant == "password") {
            const QString email = b.value("email").toString().trimmed().toLower();
            if (tooManyFailures(email))
                return error(Status::TooManyRequests, "over_request_rate_limit", "Too many sign-in attempts. Try again later.");
            bool confirmed = false;
            const auto id = userByEmail(email, &confirmed);
            // An unknown address costs the same hashing as a known one.
            if (!passwordMatches(id.value_or(QString()), b.value("password").toString())) {
                recordFailure(email);
                return error(Status::BadRequest, "invalid_credentials", "Invalid login credentials");
            }
            if (!confirmed)
                return error(Status::BadRequest, "email_not_confirmed", "Email not confirmed");
            return QHttpServerResponse(newSession(*id));
        }
        if (grant == "refresh_token") {
            QSqlQuery q;
            q.prepare("select t.session_id, t.used, s.user_id, s.aal, s.revoked from refresh_tokens t join sessions s on s.id = t.session_id where t.token = ?");
            q.addBindValue(b.value("refresh_token").toString());
            if (!q.exec() || !q.next() || q.value(4).toInt())
                return error(Status::BadRequest, "refresh_token_not_found", "Invalid Refresh Token");
            if (q.value(1).toInt()) {
                // A used token coming back means two holders: the session ends for both.
                QSqlQuery revoke;
                revoke.prepare("update sessions set revoked = 1 where id = ?");
                revoke.addBindValue(q.value(0));
                revoke.exec();
                return error(Status::BadRequest, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
            }
            QSqlQuery u;
            u.prepare("update refresh_tokens set used = 1 where token = ?");
            u.addBindValue(b.value("refresh_token").toString());
            u.exec();
            return QHttpServerResponse(issue(q.value(2).toString(), q.value(0).toString(), q.value(3).toString()));
        }
        if (grant == "pkce") {
            QSqlQuery q;
            q.prepare("select user_id, challenge, created, used from auth_codes where code = ?");
            q.addBindValue(b.value("auth_code").toString());
            if (!q.exec() || !q.next() || q.value(3).toInt() || q.value(2).toLongLong() < QDateTime::currentSecsSinceEpoch() - 300)
                return error(Status::BadRequest, "flow_state_not_found", "Invalid flow state");
            const QByteArray computed = b64url(QCryptographicHash::hash(b.value("code_verifier").toString().toUtf8(), QCryptographicHash::Sha256));
            if (computed != q.value(1).toString().toLatin1())
                return error(Status::BadRequest, "bad_code_verifier", "Code challenge does not match");
            QSqlQuery u;
            u.prepare("update auth_codes set used = 1 where code = ?");
            u.addBindValue(b.value("auth_code").toString());
            u.exec();
            return QHttpServerResponse(newSession(q.value(0).toString()));
        }
        return error(Status::BadRequest, "unsupported_grant_type", "Unsupported grant type");
    }

    QHttpServerResponse logout(const QHttpServerRequest &r)
    {
        const auto c = caller(r);
        if (!c)
            return error(Status::Unauthorized, "bad_jwt", "Invalid token");
        const QString scope = r.query().queryItemValue("scope");
        QSqlQuery q;
        if (scope == "global") {
            q.prepare("update sessions set revoked = 1 where user_id = ?");
            q.addBindValue(c->userID);
        } else if (scope == "others") {
            q.prepare("update sessions set revoked = 1 where user_id = ? and id <> ?");
            q.addBindValue(c->userID);
            q.addBindValue(c->sessionID);
        } else {
            q.prepare("update sessions set revoked = 1 where id = ?");
            q.addBindValue(c->sessionID);
        }
        q.exec();
        return QHttpServerResponse(Status::NoContent);
    }

    QHttpServerResponse otp(const QHttpServerRequest &r)
    {
        const QJsonObject b = bodyOf(r);
        const QString email = b.value("email").toString().trimmed().toLower();
        bool confirmed = false;
        if (!userByEmail(email, &confirmed) || !confirmed)
            return error(Status::UnprocessableEntity, "otp_disabled", "Signups not allowed for otp");
        if (!mail(email, "email"))
            return error(Status::TooManyRequests, "over_email_send_rate_limit", "Wait a minute");
        return QHttpServerResponse(QJsonObject{});
    }

    QHttpServerResponse resend(const QHttpServerRequest &r)
    {
        const QJsonObject b = bodyOf(r);
        const QString email = b.value("email").toString().trimmed().toLower();
        bool confirmed = true;
        if (b.value("type").toString() != "signup" || !userByEmail(email, &confirmed) || confirmed)
            return error(Status::BadRequest, "validation_failed", "Nothing to resend");
        if (!mail(email, "signup"))
            return error(Status::TooManyRequests, "over_email_send_rate_limit", "Wait a minute");
        return QHttpServerResponse(QJsonObject{});
    }

    QHttpServerResponse verify(const QHttpServerRequest &r)
    {
        const QJsonObject b = bodyOf(r);
        const QString email = b.value("email").toString().trimmed().toLower();
        const QString type = b.value("type").toString();
        const QStringList types = type == "signup" ? QStringList{"signup"} : QStringList{"email"};
        const auto id = userByEmail(email);
        if (!id || !takeCode(email, types, b.value("token").toString()))
            return error(Status::Forbidden, "otp_expired", "Token has expired or is invalid");
        if (type == "signup") {
            QSqlQuery q;
            q.prepare("update users set confirmed = 1 where id = ?");
            q.addBindValue(*id);
            q.exec();
        }
        return QHttpServerResponse(newSession(*id));
    }

    QHttpServerResponse getUser(const QHttpServerRequest &r)
    {
        const auto c = caller(r);
        if (!c)
            return error(Status::Unauthorized, "bad_jwt", "Invalid token");
        return QHttpServerResponse(userObject(c->userID));
    }

    bool hasVerifiedFactor(const QString &userID) const
    {
        QSqlQuery q;
        q.prepare("select count(*) from factors where user_id = ? and status = 'verified'");
        q.addBindValue(userID);
        return q.exec() && q.next() && q.value(0).toInt() > 0;
    }

    QHttpServerResponse putUser(const QHttpServerRequest &r)
    {
        const auto c = caller(r);
        if (!c)
            return error(Status::Unauthorized, "bad_jwt", "Invalid token");
        if (hasVerifiedFactor(c->userID) && c->aal != "aal2")
            return error(Status::Forbidden, "insufficient_aal", "AAL2 required");
        const QJsonObject b = bodyOf(r);
        const QString password = b.value("password").toString();
        if (b.contains("nonce") && !takeCode(c->email, {"reauthentication"}, b.value("nonce").toString()))
            return error(Status::BadRequest, "reauthentication_not_valid", "Verification code not valid");
        if (password.size() < 8)
            return error(Status::UnprocessableEntity, "weak_password", "Password is too weak");
        if (passwordMatches(c->userID, password))
            return error(Status::UnprocessableEntity, "same_password", "New password should be different from the old password.");
        const QByteArray salt = randomBytes(16);
        QSqlQuery q;
        q.prepare("update users set salt = ?, hash = ? where id = ?");
        q.addBindValue(salt);
        q.addBindValue(hashPassword(password, salt));
        q.addBindValue(c->userID);
        q.exec();
        return QHttpServerResponse(userObject(c->userID));
    }

    QHttpServerResponse reauthenticate(const QHttpServerRequest &r)
    {
        const auto c = caller(r);
        if (!c)
            return error(Status::Unauthorized, "bad_jwt", "Invalid token");
        if (!mail(c->email, "reauthentication"))
            return error(Status::TooManyRequests, "over_email_send_rate_limit", "Wait a minute");
        return QHttpServerResponse(QJsonObject{});
    }

    QHttpServerResponse enrol(const QHttpServerRequest &r)
    {
        const auto c = caller(r);
        if (!c)
            return error(Status::Unauthorized, "bad_jwt", "Invalid token");
        const QJsonObject b = bodyOf(r);
        if (b.value("factor_type").toString() != "totp")
            return error(Status::BadRequest, "validation_failed", "Only totp factors are supported");
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString secret = base32(randomBytes(20));
        QSqlQuery q;
        q.prepare("insert into factors(id, user_id, secret, status, friendly_name) values(?, ?, ?, 'unverified', ?)");
        q.addBindValue(id);
        q.addBindValue(c->userID);
        q.addBindValue(secret);
        q.addBindValue(b.value("friendly_name").toString());
        q.exec();
        const QString uri = QStringLiteral("otpauth://totp/Sarvel:%1?secret=%2&issuer=Sarvel")
                                .arg(QString::fromLatin1(QUrl::toPercentEncoding(c->email)), secret);
        return QHttpServerResponse(QJsonObject{
            {"id", id}, {"type", "totp"}, {"friendly_name", b.value("friendly_name")},
            {"totp", QJsonObject{{"qr_code", QStringLiteral("data:image/svg+xml;utf-8,") + qrSvg(uri)}, {"secret", secret}, {"uri", uri}}}});
    }

    static QByteArray fromBase32(const QString &s)
    {
        QByteArray out;
        int buffer = 0, bits = 0;
        for (QChar ch : s) {
            const int v = ch.isUpper() ? ch.unicode() - 'A' : (ch.isDigit() ? ch.unicode() - '2' + 26 : -1);
            if (v < 0)
                continue;
            buffer = (buffer << 5) | v;
            bits += 5;
            if (bits >= 8) {
                out.append(char((buffer >> (bits - 8)) & 0xff));
                bits -= 8;
            }
        }
        return out;
    }

    QHttpServerResponse factor(const QHttpServerRequest &r, const QString &rest)
    {
        const auto c = caller(r);
        if (!c)
            return error(Status::Unauthorized, "bad_jwt", "Invalid token");
        const QStringList parts = rest.split('/');
        const QString factorID = QUrl::fromPercentEncoding(parts.value(0).toUtf8());
        QSqlQuery f;
        f.prepare("select secret, status from factors where id = ? and user_id = ?");
        f.addBindValue(factorID);
        f.addBindValue(c->userID);
        if (!f.exec() || !f.next())
            return error(Status::NotFound, "mfa_factor_not_found", "Factor not found");
        const QString secret = f.value(0).toString();
        const QString status = f.value(1).toString();
        using M = QHttpServerRequest::Method;

        if (parts.size() == 1 && r.method() == M::Delete) {
            if (status == "verified" && c->aal != "aal2")
                return error(Status::Forbidden, "insufficient_aal", "AAL2 required");
            QSqlQuery d;
            d.prepare("delete from factors where id = ?");
            d.addBindValue(factorID);
            d.exec();
            return QHttpServerResponse(QJsonObject{{"id", factorID}});
        }
        if (parts.size() == 2 && parts[1] == "challenge" && r.method() == M::Post) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            QSqlQuery q;
            q.prepare("insert into challenges(id, factor_id, created) values(?, ?, ?)");
            q.addBindValue(id);
            q.addBindValue(factorID);
            q.addBindValue(QDateTime::currentSecsSinceEpoch());
            q.exec();
            return QHttpServerResponse(QJsonObject{{"id", id}, {"type", "totp"}, {"expires_at", QDateTime::currentSecsSinceEpoch() + 300}});
        }
        if (parts.size() == 2 && parts[1] == "verify" && r.method() == M::Post) {
            const QJsonObject b = bodyOf(r);
            // New challenges are free, so the guesses per factor are counted too.
            if (tooManyFailures(QStringLiteral("factor:") + factorID))
                return error(Status::TooManyRequests, "over_request_rate_limit", "Too many attempts. Try again later.");
            QSqlQuery ch;
            ch.prepare("select created from challenges where id = ? and factor_id = ?");
            ch.addBindValue(b.value("challenge_id").toString());
            ch.addBindValue(factorID);
            if (!ch.exec() || !ch.next() || ch.value(0).toLongLong() < QDateTime::currentSecsSinceEpoch() - 300)
                return error(Status::UnprocessableEntity, "mfa_challenge_expired", "Challenge expired");
            const QByteArray key = fromBase32(secret);
            const qint64 step = QDateTime::currentSecsSinceEpoch() / 30;
            bool ok = false;
            for (qint64 s : {step - 1, step, step + 1})
                ok = ok || totp(key, s) == b.value("code").toString();
            if (!ok) {
                // Like an e-mailed code, a challenge takes five wrong guesses and no more.
                QSqlQuery t;
                t.prepare("update challenges set tries = coalesce(tries, 0) + 1 where id = ?");
                t.addBindValue(b.value("challenge_id").toString());
                t.exec();
                QSqlQuery d;
                d.prepare("delete from challenges where id = ? and tries >= ?");
                d.addBindValue(b.value("challenge_id").toString());
                d.addBindValue(kMaxCodeTries);
                d.exec();
                recordFailure(QStringLiteral("factor:") + factorID);
                return error(Status::UnprocessableEntity, "mfa_verification_failed", "Invalid TOTP code entered");
            }
            QSqlQuery del;
            del.prepare("delete from challenges where id = ?");
            del.addBindValue(b.value("challenge_id").toString());
            del.exec();
            QSqlQuery v;
            v.prepare("update factors set status = 'verified' where id = ?");
            v.addBindValue(factorID);
            v.exec();
            QSqlQuery s;
            s.prepare("update sessions set aal = 'aal2' where id = ?");
            s.addBindValue(c->sessionID);
            s.exec();
            return QHttpServerResponse(issue(c->userID, c->sessionID, "aal2"));
        }
        return error(Status::NotFound, "not_found", "No such path");
    }

    // Row security: every table call sees and changes the caller's rows only.
    QHttpServerResponse profiles(const QHttpServerRequest &r)
    {
        const auto c = caller(r);
        if (!c)
            return error(Status::Unauthorized, "bad_jwt", "Invalid token");
        static const QStringList columns = {"id", "email", "full_name", "avatar_url", "plan", "created_at",
                                            "birth_month", "birth_year", "terms_agreed_at"};
        const QUrlQuery query = r.query();
        const QString idFilter = query.queryItemValue("id", QUrl::FullyDecoded);
        if (!idFilter.isEmpty() && !idFilter.startsWith("eq."))
            return error(Status::BadRequest, "PGRST100", "Only eq. filters are supported");
        const QString wanted = idFilter.mid(3);
        if (r.method() == QHttpServerRequest::Method::Get) {
            QStringList select = query.queryItemValue("select").split(',', Qt::SkipEmptyParts);
            if (select.isEmpty())
                select = columns;
            for (const QString &col : select)
                if (!columns.contains(col))
                    return error(Status::BadRequest, "42703", "No such column");
            QSqlQuery q;
            q.prepare("select " + select.join(',') + " from profiles where id = ?");
            q.addBindValue(c->userID);
            q.exec();
            QJsonArray rows;
            while (q.next()) {
                if (!wanted.isEmpty() && wanted != c->userID)
                    continue;
                QJsonObject row;
                for (int i = 0; i < select.size(); ++i) {
                    const QVariant v = q.value(i);
                    row.insert(select[i], v.isNull() ? QJsonValue() : QJsonValue::fromVariant(v));
                }
                rows.append(row);
            }
            return QHttpServerResponse(rows);
        }
        if (r.method() == QHttpServerRequest::Method::Patch) {
            if (wanted != c->userID)
                return QHttpServerResponse(Status::NoContent); // matches no row the caller may see
            const QJsonObject b = bodyOf(r);
            for (const QString &key : b.keys()) {
                if (key != "birth_month" && key != "birth_year" && key != "terms_agreed_at")
                    return error(Status::BadRequest, "42703", "No such column");
                QSqlQuery q;
                q.prepare("update profiles set " + key + " = ? where id = ?");
                QVariant value = b.value(key).toVariant();
                if (key == "terms_agreed_at" && b.value(key).toString() == "now")
                    value = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
                q.addBindValue(value);
                q.addBindValue(c->userID);
                q.exec();
            }
            return QHttpServerResponse(Status::NoContent);
        }
        return error(Status::MethodNotAllowed, "method", "Not allowed");
    }

    QHttpServerResponse feedback(const QHttpServerRequest &r)
    {
        const auto c = caller(r);
        if (!c)
            return error(Status::Unauthorized, "bad_jwt", "Invalid token");
        if (r.method() == QHttpServerRequest::Method::Post) {
            const QJsonObject b = bodyOf(r);
            const QJsonValue rating = b.value("rating");
            if (!rating.isUndefined() && !rating.isNull()
                && (!rating.isDouble() || rating.toDouble() != double(rating.toInt()) || rating.toInt() < 1 || rating.toInt() > 5))
                return error(Status::BadRequest, "23514", "The rating must be a whole number from 1 to 5");
            QSqlQuery q;
            q.prepare("insert into feedback(user_id, rating, message, app_version, created_at) values(?, ?, ?, ?, ?)");
            q.addBindValue(c->userID);
            q.addBindValue(rating.isDouble() ? QVariant(rating.toInt()) : QVariant());
            q.addBindValue(b.value("message").toString());
            q.addBindValue(b.contains("app_version") ? QVariant(b.value("app_version").toString()) : QVariant());
            q.addBindValue(isoNow());
            q.exec();
            return QHttpServerResponse(Status::Created);
        }
        if (r.method() == QHttpServerRequest::Method::Get) {
            QSqlQuery q;
            q.prepare("select rating, message, app_version, created_at from feedback where user_id = ? order by created_at desc");
            q.addBindValue(c->userID);
            q.exec();
            QJsonArray rows;
            while (q.next())
                rows.append(QJsonObject{{"rating", q.value(0).isNull() ? QJsonValue() : QJsonValue(q.value(0).toInt())},
                                        {"message", q.value(1).toString()},
                                        {"app_version", q.value(2).isNull() ? QJsonValue() : QJsonValue(q.value(2).toString())},
                                        {"created_at", q.value(3).toString()}});
            return QHttpServerResponse(rows);
        }
        return error(Status::MethodNotAllowed, "method", "Not allowed");
    }

    QHttpServerResponse deleteAccount(const QHttpServerRequest &r)
    {
        const auto c = caller(r);
        if (!c)
            return error(Status::Unauthorized, "bad_jwt", "Invalid token");
        if (hasVerifiedFactor(c->userID) && c->aal != "aal2")
            return QHttpServerResponse(QJsonObject{{"error", "AAL2 required"}}, Status::Forbidden);
        for (const char *sql : {"delete from feedback where user_id = ?", "delete from profiles where id = ?",
                                "delete from factors where user_id = ?", "delete from sessions where user_id = ?",
                                "delete from users where id = ?"}) {
            QSqlQuery q;
            q.prepare(QString::fromLatin1(sql));
            q.addBindValue(c->userID);
            q.exec();
        }
        QSqlQuery codes;
        codes.prepare("delete from codes where email = ?");
        codes.addBindValue(c->email);
        codes.exec();
        return QHttpServerResponse(QJsonObject{{"deleted", true}});
    }

    QHttpServerResponse adminOverview(const QHttpServerRequest &r)
    {
        const auto c = caller(r);
        if (!c)
            return error(Status::Unauthorized, "bad_jwt", "Invalid token");
        if (!admins.contains(c->email))
            return QHttpServerResponse(QJsonObject{{"error", "Not an admin"}}, Status::Forbidden);
        const QJsonObject b = bodyOf(r);
        if (b.contains("action")) {
            const QString action = b.value("action").toString();
            if (action != "ban" && action != "unban")
                return QHttpServerResponse(QJsonObject{{"error", "Unknown action."}}, Status::BadRequest);
            QSqlQuery q;
            q.prepare("update users set banned = ? where id = ?");
            q.addBindValue(action == "ban" ? 1 : 0);
            q.addBindValue(b.value("userId").toString());
            q.exec();
            if (q.numRowsAffected() < 1)
                return QHttpServerResponse(QJsonObject{{"error", "No such account."}}, Status::NotFound);
            return QHttpServerResponse(QJsonObject{{"ok", true}});
        }
        if (b.value("check").toBool())
            return QHttpServerResponse(QJsonObject{{"admin", true}});
        QJsonArray users;
        QSqlQuery q("select id, email, created_at, banned from users order by created_at");
        while (q.next())
            users.append(QJsonObject{{"id", q.value(0).toString()}, {"email", q.value(1).toString()},
                                     {"created_at", q.value(2).toString()}, {"banned", q.value(3).toInt() != 0}});
        QSqlQuery fb("select count(*) from feedback");
        const int feedbackCount = fb.next() ? fb.value(0).toInt() : 0;
        return QHttpServerResponse(QJsonObject{{"users", users}, {"userCount", users.size()}, {"feedbackCount", feedbackCount}});
    }

    // --- the stand-in for the Google step
    //
    // It cannot know who the student is, so it never stands in for an account that has a
    // password, and it completes only from its own page: by POST, with the page's one-time token.

    QHttpServerResponse authorize(const QHttpServerRequest &r)
    {
        const QUrlQuery q = r.query();
        if (q.queryItemValue("redirect_to", QUrl::FullyDecoded) != "sarvel://auth-callback"
            || q.queryItemValue("code_challenge_method").toLower() != "s256" || q.queryItemValue("code_challenge").isEmpty())
            return QHttpServerResponse("text/plain", "This sign-in link is not valid.", Status::BadRequest);
        const QString challenge = q.queryItemValue("code_challenge", QUrl::FullyDecoded);
        const QString formToken = randomToken();
        QSqlQuery ins;
        ins.prepare("insert into form_tokens(token, challenge, created) values(?, ?, ?)");
        ins.addBindValue(formToken);
        ins.addBindValue(challenge);
        ins.addBindValue(QDateTime::currentSecsSinceEpoch());
        ins.exec();
        const QByteArray page = QStringLiteral(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sign in (local backend)</title></head>"
            "<body style=\"font-family:sans-serif;max-width:28em;margin:4em auto\">"
            "<h1>Google sign-in (local stand-in)</h1><p>This local backend stands in for Google. "
            "Enter the address of the account to sign in as. Accounts that have a password sign in with it.</p>"
            "<form method=\"post\" action=\"/auth/v1/authorize/complete\">"
            "<input type=\"hidden\" name=\"code_challenge\" value=\"%1\">"
            "<input type=\"hidden\" name=\"form_token\" value=\"%2\">"
            "<input type=\"email\" name=\"email\" required autofocus> <button type=\"submit\">Continue</button>"
            "</form></body></html>").arg(challenge.toHtmlEscaped(), formToken).toUtf8();
        QHttpServerResponse response("text/html; charset=utf-8", page);
        response.addHeader("Cache-Control", "no-store");
        response.addHeader("Content-Security-Policy", "frame-ancestors 'none'");
        response.addHeader("X-Frame-Options", "DENY");
        return response;
    }

    // The request came from a page this server served: browsers name the origin of a form's POST.
    static bool fromOwnPage(const QHttpServerRequest &r)
    {
        const QByteArray own = "http://" + r.value("Host");
        const QByteArray origin = r.value("Origin");
        if (!origin.isEmpty())
            return origin == own;
        return r.value("Referer").startsWith(own + "/auth/v1/authorize?");
    }

    QHttpServerResponse authorizeComplete(const QHttpServerRequest &r)
    {
        if (r.method() != QHttpServerRequest::Method::Post)
            return QHttpServerResponse("text/plain", "Continue from the sign-in page.", Status::MethodNotAllowed);
        if (!fromOwnPage(r))
            return QHttpServerResponse("text/plain", "Continue from the sign-in page.", Status::Forbidden);
        QString form = QString::fromUtf8(r.body());
        form.replace(QLatin1Char('+'), QStringLiteral("%20"));
        const QUrlQuery q(form);
        const QString email = q.queryItemValue("email", QUrl::FullyDecoded).trimmed().toLower();
        const QString challenge = q.queryItemValue("code_challenge", QUrl::FullyDecoded);
        const QString formToken = q.queryItemValue("form_token", QUrl::FullyDecoded);

        // The page's token works once, for the sign-in it was made for, within ten minutes.
        QSqlQuery t;
        t.prepare("select challenge, created, used from form_tokens where token = ?");
        t.addBindValue(formToken);
        const bool known = !formToken.isEmpty() && t.exec() && t.next();
        const bool fresh = known && !t.value(2).toInt() && t.value(1).toLongLong() > QDateTime::currentSecsSinceEpoch() - 600
            && t.value(0).toString() == challenge;
        if (known) {
            QSqlQuery u;
            u.prepare("update form_tokens set used = 1 where token = ?");
            u.addBindValue(formToken);
            u.exec();
        }
        if (!fresh || challenge.isEmpty())
            return QHttpServerResponse("text/plain", "This sign-in page has expired. Start again from Sarvel.", Status::Forbidden);
        if (!email.contains('@'))
            return QHttpServerResponse("text/plain", "Enter an e-mail address.", Status::BadRequest);
        QString userID;
        if (const auto existing = userByEmail(email)) {
            if (hasPassword(*existing))
                return QHttpServerResponse("text/plain", "This account signs in with its password.", Status::Forbidden);
            userID = *existing;
        } else {
            userID = createUser(email, QString(), true);
        }
        const QString code = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QSqlQuery ins;
        ins.prepare("insert into auth_codes(code, user_id, challenge, created) values(?, ?, ?, ?)");
        ins.addBindValue(code);
        ins.addBindValue(userID);
        ins.addBindValue(challenge);
        ins.addBindValue(QDateTime::currentSecsSinceEpoch());
        ins.exec();
        // Only ever back to the application's own callback.
        QHttpServerResponse response("text/plain", "Returning to Sarvel.", Status::Found);
        response.addHeader("Location", "sarvel://auth-callback?code=" + QUrl::toPercentEncoding(code));
        return response;
    }

    // --- the breached-password range interface: the remainders of the listed passwords whose
    // SHA-1 starts with the five digits asked, padded with decoys of count 0 when asked to.

    QHttpServerResponse range(const QString &prefix, const QHttpServerRequest &r) const
    {
        const QByteArray wanted = prefix.toUpper().toLatin1();
        static const QRegularExpression hex5(QStringLiteral("^[0-9A-F]{5}$"));
        if (!hex5.match(QString::fromLatin1(wanted)).hasMatch())
            return QHttpServerResponse("text/plain", "The hash prefix was not in a valid format", Status::BadRequest);
        QByteArray body;
        for (const QByteArray &digest : breached)
            if (digest.startsWith(wanted))
                body += digest.mid(5) + ":1\r\n";
        if (r.value("Add-Padding") == "true") {
            for (int i = 0; i < 20; ++i)
                body += randomBytes(18).toHex().toUpper().left(35) + ":0\r\n";
        }
        return QHttpServerResponse("text/plain", body);
    }
};

QByteArray standInFile(const QString &name)
{
    QFile file(QStringLiteral(":/standin/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("devbackend: the built-in file %s is missing", qPrintable(name));
    return file.readAll();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sarvel-devbackend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in for Sarvel's account backend (loopback only)."));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."), QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder for the database and outbox.jsonl."), QStringLiteral("folder"));
    QCommandLineOption keyOption(QStringLiteral("publishable-key"), QStringLiteral("The key every request must carry as \"apikey\"."), QStringLiteral("key"),
                                 QStringLiteral("sb_publishable_local_devbackend_0000000000"));
    QCommandLineOption ttlOption(QStringLiteral("access-lifetime"), QStringLiteral("Access token lifetime in seconds."), QStringLiteral("seconds"), QStringLiteral("3600"));
    QCommandLineOption intervalOption(QStringLiteral("code-interval"), QStringLiteral("Seconds before another code may go to the same address."), QStringLiteral("seconds"), QStringLiteral("60"));
    QCommandLineOption secretOption(QStringLiteral("jwt-secret"), QStringLiteral("The token signing secret (tests); random when not given."), QStringLiteral("text"));
    QCommandLineOption adminOption(QStringLiteral("admin"), QStringLiteral("An administrator's e-mail address (repeatable)."), QStringLiteral("email"));
    QCommandLineOption challengeLifetimeOption(QStringLiteral("challenge-token-lifetime"),
                                               QStringLiteral("Seconds a human-check token of the stand-in provider lives."),
                                               QStringLiteral("seconds"), QStringLiteral("300"));
    QCommandLineOption breachedOption(QStringLiteral("breached-password"),
                                      QStringLiteral("A password the breached-password range interface lists, besides the common ones (repeatable)."),
                                      QStringLiteral("password"));
    parser.addOptions({portOption, dataOption, keyOption, ttlOption, intervalOption, secretOption, adminOption, challengeLifetimeOption,
                       breachedOption});
    parser.process(app);

    DevBackend backend;
    backend.publishableKey = parser.value(keyOption);
    backend.accessSeconds = qMax<qint64>(1, parser.value(ttlOption).toLongLong());
    backend.admins = parser.values(adminOption);
    backend.codeInterval = qMax<qint64>(0, parser.value(intervalOption).toLongLong());
    if (parser.isSet(secretOption))
        backend.jwtSecret = parser.value(secretOption).toUtf8();
    QStringList breached = parser.values(breachedOption);
    breached += QStringList(commonPasswords().cbegin(), commonPasswords().cend());
    for (const QString &password : std::as_const(breached))
        backend.breached.insert(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
    backend.dataDir = parser.isSet(dataOption)
        ? parser.value(dataOption)
        : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("SarvelMeboApp-devbackend"));
    if (!backend.open()) {
        fprintf(stderr, "devbackend: cannot open the database in %s\n", qPrintable(backend.dataDir));
        return 1;
    }

    QHttpServer server;
    auto any = [&backend](const QHttpServerRequest &r) { return backend.handle(r); };
    auto withArg = [&backend](const QString &, const QHttpServerRequest &r) { return backend.handle(r); };
    for (const char *path : {"/auth/v1/signup", "/auth/v1/token", "/auth/v1/logout", "/auth/v1/otp", "/auth/v1/resend",
                             "/auth/v1/verify", "/auth/v1/user", "/auth/v1/reauthenticate", "/auth/v1/factors",
                             "/rest/v1/profiles", "/rest/v1/feedback", "/functions/v1/delete-account",
                             "/functions/v1/admin-overview"})
        server.route(QString::fromLatin1(path), any);
    server.route(QStringLiteral("/auth/v1/factors/<arg>"), withArg);
    server.route(QStringLiteral("/auth/v1/factors/<arg>/challenge"), withArg);
    server.route(QStringLiteral("/auth/v1/factors/<arg>/verify"), withArg);
    server.route(QStringLiteral("/auth/v1/authorize"), [&backend](const QHttpServerRequest &r) { return backend.authorize(r); });
    server.route(QStringLiteral("/auth/v1/authorize/complete"), [&backend](const QHttpServerRequest &r) { return backend.authorizeComplete(r); });
    // The breached-password range interface: point the check's address here.
    server.route(QStringLiteral("/range/<arg>"), QHttpServerRequest::Method::Get,
                 [&backend](const QString &prefix, const QHttpServerRequest &r) { return backend.range(prefix, r); });

    // The human-check provider's stand-in: point the challenge host setting here.
    const qint64 challengeLifetimeMs = qMax<qint64>(100, qint64(parser.value(challengeLifetimeOption).toDouble() * 1000));
    const QByteArray challengeScript = standInFile(QStringLiteral("challenge.js"))
                                           .replace("@TOKEN_LIFETIME_MS@", QByteArray::number(challengeLifetimeMs));
    const QByteArray challengeWidget = standInFile(QStringLiteral("challenge-widget.html"));
    server.route(QStringLiteral("/turnstile/v0/api.js"), QHttpServerRequest::Method::Get, [challengeScript] {
        QHttpServerResponse response("text/javascript; charset=utf-8", challengeScript);
        response.addHeader("Cache-Control", "no-store");
        return response;
    });
    server.route(QStringLiteral("/turnstile/v0/standin/widget"), QHttpServerRequest::Method::Get, [challengeWidget] {
        QHttpServerResponse response("text/html; charset=utf-8", challengeWidget);
        response.addHeader("Cache-Control", "no-store");
        return response;
    });

    // Bodies are bounded at the socket: the server would read any size before a handler runs.
    auto *listener = new BoundedTcpServer(64 * 1024);
    const bool listening = listener->listen(QHostAddress::LocalHost, quint16(parser.value(portOption).toUInt()));
    const quint16 port = listening ? listener->serverPort() : 0;
    if (listening) {
        server.bind(listener);
        listener->followServerReads();
    }
    if (port == 0) {
        fprintf(stderr, "devbackend: cannot listen on 127.0.0.1\n");
        return 1;
    }
    fprintf(stdout, "%u\n", unsigned(port));
    fflush(stdout);
    fprintf(stderr, "devbackend: listening on http://127.0.0.1:%u, data in %s\n", unsigned(port), qPrintable(backend.dataDir));
    fflush(stderr);
    return app.exec();
}
