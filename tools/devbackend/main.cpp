// A loopback stand-in for the account backend: the authentication, table and function calls
// Sarvel makes, over SQLite. Development and test tooling only; it listens on 127.0.0.1 alone and
// prints its port on the first line of standard output.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPasswordDigestor>
#include <QPointer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <QtEndian>

#include "BoundedTcpServer.h"
#include "BreachedRange.h"
#include "ChallengeStandIn.h"
#include "Clock.h"
#include "HashingQueue.h"
#include "Http.h"
#include "Journal.h"
#include "Store.h"
#include "UpdateSite.h"
#include "account/CommonPasswords.h"
#include "admin/AdminDayZone.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <qrencode.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

QString sixDigits()
{
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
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
    const quint32 binary = (quint32(uchar(mac[offset]) & 0x7f) << 24) | (quint32(uchar(mac[offset + 1])) << 16) |
        (quint32(uchar(mac[offset + 2])) << 8) | quint32(uchar(mac[offset + 3]));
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

// A password as it is kept: its salt and the key derived from it.
struct Password
{
    QByteArray salt;
    QByteArray hash;
};

class DevBackend
{
public:
    static constexpr int kMaxCodeTries = 5;
    // How long a mailed code stays good.
    static constexpr qint64 kCodeLifetime = 600;
    // Sign-up codes an address may be sent within a code's lifetime before they go a code
    // interval apart.
    static constexpr int kSignUpCodeBurst = 5;
    static constexpr int kMaxFailures = 10;
    static constexpr qint64 kFailureWindow = 300;
    // How long after a sign-in a password may change without an e-mailed reauthentication code.
    static constexpr qint64 kFreshSignIn = 600;

    QString publishableKey;
    QByteArray dummySalt = randomBytes(16);
    QHash<QString, QList<qint64>> failures;
    // Password sign-ins per address whose hashing has not finished: they count as guesses.
    QHash<QString, int> attempting;
    // Password hashing runs here, never on the serving thread, shared fairly between connections.
    HashingQueue *hashing = nullptr;
    BreachedRange breached;
    QByteArray jwtSecret = randomBytes(32);
    qint64 accessSeconds = 3600;
    QString dataDir;
    QStringList admins;
    qint64 codeInterval = 60;
    Clock clock;
    Journal journal{clock};
    // The update site the application's updater asks, as the admin overview reports it.
    std::optional<UpdateSite> updateSite;

    QDateTime now() const { return clock.now(); }
    qint64 nowSecs() const { return clock.nowSecs(); }
    QString isoNow() const { return clock.isoNow(); }

    bool open() { return openStore(dataDir); }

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
        qint64 signedInAt = 0; // when the session began
    };

    // `expired` (when given) tells a well-signed token that ran out from every other refusal.
    std::optional<Caller> caller(const QHttpServerRequest &r, bool *expired = nullptr) const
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
        if (claims.value("exp").toInteger() <= nowSecs()) {
            if (expired)
                *expired = true;
            return std::nullopt;
        }
        QSqlQuery q;
        q.prepare(
            "select s.user_id, s.aal, u.email, s.created from sessions s join users u on u.id = s.user_id where s.id = ? and s.revoked = 0 and u.banned = 0");
        q.addBindValue(claims.value("session_id").toString());
        if (!q.exec() || !q.next())
            return std::nullopt;
        return Caller{q.value(0).toString(), claims.value("session_id").toString(), q.value(1).toString(), q.value(2).toString(),
                      q.value(3).toLongLong()};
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
            factors.append(QJsonObject{{"id", f.value(0).toString()},
                                       {"factor_type", "totp"},
                                       {"status", f.value(1).toString()},
                                       {"friendly_name", f.value(2).toString()}});
        QJsonObject meta;
        if (!q.value(2).toString().isEmpty())
            meta.insert("full_name", q.value(2).toString());
        return {{"id", userID},
                {"email", q.value(0).toString()},
                {"created_at", q.value(1).toString()},
                {"factors", factors},
                {"user_metadata", meta},
                {"aud", "authenticated"},
                {"email_confirmed_at", q.value(3).toInt() ? QJsonValue(q.value(1).toString()) : QJsonValue()}};
    }

    QJsonObject issue(const QString &userID, const QString &sessionID, const QString &aal) const
    {
        const qint64 now = nowSecs();
        QSqlQuery e;
        e.prepare("select email from users where id = ?");
        e.addBindValue(userID);
        e.exec();
        const QString email = e.next() ? e.value(0).toString() : QString();
        const QString access = sign({{"sub", userID},
                                     {"email", email},
                                     {"aal", aal},
                                     {"session_id", sessionID},
                                     {"role", "authenticated"},
                                     {"iat", now},
                                     {"exp", now + accessSeconds}});
        const QString refresh = randomToken();
        QSqlQuery q;
        q.prepare("insert into refresh_tokens(token, session_id) values(?, ?)");
        q.addBindValue(refresh);
        q.addBindValue(sessionID);
        q.exec();
        return {{"access_token", access},      {"token_type", "bearer"},
                {"expires_in", accessSeconds}, {"expires_at", now + accessSeconds},
                {"refresh_token", refresh},    {"user", userObject(userID)}};
    }

    QJsonObject newSession(const QString &userID) const
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QSqlQuery q;
        q.prepare("insert into sessions(id, user_id, aal, created) values(?, ?, 'aal1', ?)");
        q.addBindValue(id);
        q.addBindValue(userID);
        q.addBindValue(nowSecs());
        q.exec();
        journal.recordEvent(QStringLiteral("signin"), userID);
        journal.countActivity(userID, true);
        return issue(userID, id, QStringLiteral("aal1"));
    }

    bool isBanned(const QString &userID) const
    {
        QSqlQuery q;
        q.prepare("select banned from users where id = ?");
        q.addBindValue(userID);
        return q.exec() && q.next() && q.value(0).toInt() != 0;
    }

    static QHttpServerResponse banned() { return error(Status::BadRequest, "user_banned", "User is banned"); }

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

    // Only the Google stand-in makes an account without a password. The account and its profile
    // row are made together or not at all; empty when they were not.
    QString createUser(const QString &email, const std::optional<Password> &password, bool confirmed) const
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QSqlDatabase db = QSqlDatabase::database();
        if (!db.transaction())
            return {};
        QSqlQuery q;
        const QString provider = password ? QStringLiteral("email") : QStringLiteral("google");
        q.prepare("insert into users(id, email, salt, hash, confirmed, created_at, provider) values(?, ?, ?, ?, ?, ?, ?)");
        q.addBindValue(id);
        q.addBindValue(email.toLower());
        q.addBindValue(password ? password->salt : randomBytes(16));
        q.addBindValue(password ? password->hash : QByteArray());
        q.addBindValue(confirmed ? 1 : 0);
        q.addBindValue(isoNow());
        q.addBindValue(provider);
        QSqlQuery p;
        p.prepare("insert into profiles(id, email, plan, created_at) values(?, ?, 'free', ?)");
        p.addBindValue(id);
        p.addBindValue(email.toLower());
        p.addBindValue(isoNow());
        if (!q.exec() || !p.exec()) {
            fprintf(stderr, "devbackend: could not create the account: %s\n",
                    qPrintable((q.lastError().isValid() ? q.lastError() : p.lastError()).text()));
            db.rollback();
            return {};
        }
        journal.recordEvent(QStringLiteral("signup"), id, provider);
        if (!db.commit()) {
            db.rollback();
            return {};
        }
        return id;
    }

    static QByteArray hashPassword(const QString &password, const QByteArray &salt)
    {
        return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 60000, 32);
    }

    // The account's password as kept; empty when it has none (or there is no such account).
    Password keptPassword(const QString &userID) const
    {
        QSqlQuery q;
        q.prepare("select salt, hash from users where id = ?");
        q.addBindValue(userID);
        if (!q.exec() || !q.next())
            return {};
        return {q.value(0).toByteArray(), q.value(1).toByteArray()};
    }

    // Runs `work` (password hashing) on the hashing threads, then `then` with its result back on
    // the serving thread (see HashingQueue). False (and answered 429) when there is no place for it.
    bool afterHashing(QHttpServerResponder &&responder, HashingQueue::Kind kind, HashingQueue::Work work, HashingQueue::Then then,
                      HashingQueue::Forgo forgo = {})
    {
        return hashing->add(std::move(responder), kind, std::move(work), std::move(then), std::move(forgo));
    }

    bool hasPassword(const QString &userID) const
    {
        QSqlQuery q;
        q.prepare("select length(hash) from users where id = ?");
        q.addBindValue(userID);
        return q.exec() && q.next() && q.value(0).toInt() > 0;
    }

    // Failed password sign-ins per address in the last five minutes, with the ones still being
    // checked, which may fail yet.
    bool tooManyFailures(const QString &email)
    {
        QList<qint64> &times = failures[email];
        const qint64 now = nowSecs();
        times.removeIf([now](qint64 t) { return t <= now - kFailureWindow; });
        if (times.isEmpty())
            failures.remove(email);
        return failures.value(email).size() + attempting.value(email) >= kMaxFailures;
    }
    void recordFailure(const QString &email)
    {
        const qint64 now = nowSecs();
        // Many addresses tried once each must not grow the table without end.
        if (failures.size() > 10000) {
            for (auto it = failures.begin(); it != failures.end();)
                it = it->last() <= now - kFailureWindow ? failures.erase(it) : std::next(it);
        }
        failures[email].append(now);
    }

    // One sign-up of an address not yet confirmed: the password it chose, under its own name.
    struct SignUp
    {
        QString id;
        Password password;
    };

    // Mails are spaced, asking is not: a request for a code is always taken, and its mail goes at
    // once or, when the address had its share of mails within the code interval, as soon as the
    // interval allows. So another program asking for codes to the student's address spaces the
    // mails that reach it, and never stops the student's own code from coming within a minute.
    //
    // Codes are bounded all the same, as each one takes a few guesses: a sign-in, reauthentication
    // or Google code is one per address and kind, mailed again while it is good rather than
    // replaced, so asking again never ends the code a student holds; an address is sent a few
    // sign-up codes at once and then one an interval, and a sign-up has its code (and may be
    // guessed at) only once it was mailed.
    enum class Mailing {
        Sent, // the mail went now
        InMailbox, // the good code went less than an interval ago; it goes again when the interval ends
        Later, // a new code goes when the interval ends
    };

    struct PendingMail
    {
        QString email;
        QString type;
        // Of a sign-up's code: the newest sign-up asking; the others wait for a resend.
        std::optional<SignUp> signUp;
    };
    QHash<QString, PendingMail> pendingMails;
    // The context of the timers that send them.
    QObject mailTimers;

    // When a code of `type` may next go to `email` (this second or later).
    qint64 nextMailAt(const QString &email, const QString &type) const
    {
        const qint64 now = nowSecs();
        if (codeInterval <= 0)
            return now;
        QSqlQuery q;
        if (type == QLatin1String("signup")) {
            q.prepare("select count(*), max(created) from codes where email = ? and type = 'signup' and code is not null"
                      " and created > ?");
            q.addBindValue(email);
            q.addBindValue(now - kCodeLifetime);
            if (!q.exec() || !q.next() || q.value(0).toInt() < kSignUpCodeBurst)
                return now;
            return qMax(now, q.value(1).toLongLong() + codeInterval);
        }
        q.prepare("select max(coalesce(mailed, created)) from codes where email = ? and type = ? and code is not null");
        q.addBindValue(email);
        q.addBindValue(type);
        const qint64 last = q.exec() && q.next() && !q.value(0).isNull() ? q.value(0).toLongLong() : 0;
        return last == 0 ? now : qMax(now, last + codeInterval);
    }

    // The row of the code of `type` that `email` may still enter, if there is one.
    QVariant liveCode(const QString &email, const QString &type) const
    {
        QSqlQuery q;
        q.prepare("select rowid from codes where email = ? and type = ? and used = 0 and code is not null and created > ?"
                  " order by rowid desc limit 1");
        q.addBindValue(email);
        q.addBindValue(type);
        q.addBindValue(nowSecs() - kCodeLifetime);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }

    // Asks for a code of `type` (any kind but a sign-up's) for `email`.
    Mailing askForCode(const QString &email, const QString &type)
    {
        const qint64 at = nextMailAt(email, type);
        if (at <= nowSecs()) {
            sendCode(email, type);
            return Mailing::Sent;
        }
        waitToMail(email, type, std::nullopt, at);
        return liveCode(email, type).isValid() ? Mailing::InMailbox : Mailing::Later;
    }

    // Asks for a code of the sign-up `signUp` of `email`.
    Mailing askForSignUpCode(const QString &email, const SignUp &signUp)
    {
        const qint64 at = nextMailAt(email, QStringLiteral("signup"));
        if (at <= nowSecs()) {
            makeCode(email, QStringLiteral("signup"), signUp);
            return Mailing::Sent;
        }
        waitToMail(email, QStringLiteral("signup"), signUp, at);
        return Mailing::Later;
    }

    // The code that is still good goes again; without one, a new code goes.
    void sendCode(const QString &email, const QString &type)
    {
        const QVariant live = liveCode(email, type);
        if (!live.isValid())
            return makeCode(email, type);
        QSqlQuery u;
        u.prepare("update codes set mailed = ? where rowid = ?");
        u.addBindValue(nowSecs());
        u.addBindValue(live);
        u.exec();
        QSqlQuery q;
        q.prepare("select code from codes where rowid = ?");
        q.addBindValue(live);
        if (q.exec() && q.next())
            post(email, type, q.value(0).toString());
    }

    // A new code voids the older ones of its kind; of a sign-up, only that sign-up's, and it
    // carries that sign-up's password.
    void makeCode(const QString &email, const QString &type, const std::optional<SignUp> &signUp = std::nullopt)
    {
        const qint64 now = nowSecs();
        const QString code = sixDigits();
        QSqlQuery old;
        if (signUp) {
            old.prepare("update codes set used = 1 where email = ? and type = ? and used = 0 and signup = ?");
            old.addBindValue(email);
            old.addBindValue(type);
            old.addBindValue(signUp->id);
        } else {
            old.prepare("update codes set used = 1 where email = ? and type = ? and used = 0");
            old.addBindValue(email);
            old.addBindValue(type);
        }
        old.exec();
        QSqlQuery q;
        q.prepare("insert into codes(email, type, code, created, mailed, signup, salt, hash) values(?, ?, ?, ?, ?, ?, ?, ?)");
        q.addBindValue(email);
        q.addBindValue(type);
        q.addBindValue(code);
        q.addBindValue(now);
        q.addBindValue(now);
        q.addBindValue(signUp ? QVariant(signUp->id) : QVariant());
        q.addBindValue(signUp ? QVariant(signUp->password.salt) : QVariant());
        q.addBindValue(signUp ? QVariant(signUp->password.hash) : QVariant());
        q.exec();
        post(email, type, code);
    }

    // The mail itself: to the outbox, and to the log.
    void post(const QString &email, const QString &type, const QString &code) const
    {
        QFile outbox(QDir(dataDir).filePath(QStringLiteral("outbox.jsonl")));
        if (outbox.open(QIODevice::Append)) {
            outbox.write(QJsonDocument(QJsonObject{{"to", email}, {"type", type}, {"code", code}, {"at", isoNow()}})
                             .toJson(QJsonDocument::Compact) +
                         '\n');
            outbox.close();
        }
        fprintf(stderr, "devbackend: %s code for %s: %s\n", qPrintable(type), qPrintable(email), qPrintable(code));
        fflush(stderr);
    }

    // One mail per address and kind waits; a newer request of the kind is served by it.
    void waitToMail(const QString &email, const QString &type, const std::optional<SignUp> &signUp, qint64 at)
    {
        const QString key = type + QLatin1Char('\n') + email;
        const bool waiting = pendingMails.contains(key);
        PendingMail &pending = pendingMails[key];
        pending.email = email;
        pending.type = type;
        if (signUp)
            pending.signUp = signUp;
        if (!waiting)
            mailAt(key, at);
    }

    void mailAt(const QString &key, qint64 at)
    {
        const qint64 ms = qMax<qint64>(0, at * 1000 - now().toMSecsSinceEpoch());
        QTimer::singleShot(std::chrono::milliseconds(ms), &mailTimers, [this, key] { sendWaiting(key); });
    }

    void sendWaiting(const QString &key)
    {
        const auto it = pendingMails.constFind(key);
        if (it == pendingMails.cend())
            return;
        const qint64 at = nextMailAt(it->email, it->type);
        if (at > nowSecs())
            return mailAt(key, at);
        const PendingMail pending = *it;
        pendingMails.erase(it);
        // The account may have been confirmed or deleted meanwhile.
        bool confirmed = false;
        const bool exists = userByEmail(pending.email, &confirmed).has_value();
        if (pending.signUp) {
            if (exists && !confirmed)
                makeCode(pending.email, pending.type, pending.signUp);
            return;
        }
        // A sign-in code goes to a confirmed account, a reauthentication code to an account.
        const bool wanted = pending.type == QLatin1String("google") ? true
            : pending.type == QLatin1String("email")                ? exists && confirmed
                                                                    : exists;
        if (wanted)
            sendCode(pending.email, pending.type);
    }

    // Takes a live code of one of `types` (its row in `taken`), of the sign-up `signUpID` when one
    // is named; a wrong guess counts against every live code it could have been, and the fifth
    // voids them. A sign-up that waits for its mail has no code yet.
    bool takeCode(const QString &email, const QStringList &types, const QString &code, QVariant *taken = nullptr,
                  const QString &signUpID = QString())
    {
        QSqlQuery q;
        q.prepare("select rowid, type, code, coalesce(signup, '') from codes where email = ? and used = 0 and code is not null"
                  " and created > ?");
        q.addBindValue(email);
        q.addBindValue(nowSecs() - kCodeLifetime);
        if (!q.exec())
            return false;
        QVariantList live;
        while (q.next()) {
            if (!types.contains(q.value(1).toString()) || (!signUpID.isEmpty() && q.value(3).toString() != signUpID))
                continue;
            if (!code.isEmpty() && q.value(2).toString() == code) {
                QSqlQuery u;
                u.prepare("update codes set used = 1 where rowid = ?");
                u.addBindValue(q.value(0));
                u.exec();
                if (taken)
                    *taken = q.value(0);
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

    // Requests that hash a password are answered when the hashing is done; the rest at once.
    void handle(const QHttpServerRequest &r, QHttpServerResponder &&responder)
    {
        const QString path = r.url().path();
        const auto method = r.method();
        using M = QHttpServerRequest::Method;
        if (r.value("apikey") == publishableKey.toUtf8()) {
            if (path == "/auth/v1/signup" && method == M::Post)
                return signup(r, std::move(responder));
            if (path == "/auth/v1/token" && method == M::Post && r.query().queryItemValue("grant_type") == "password")
                return passwordSignIn(r, std::move(responder));
            if (path == "/auth/v1/user" && method == M::Put)
                return putUser(r, std::move(responder));
        }
        handle(r).write(std::move(responder));
    }

    QHttpServerResponse handle(const QHttpServerRequest &r)
    {
        if (r.value("apikey") != publishableKey.toUtf8())
            return error(Status::Unauthorized, "no_api_key", "Invalid API key");
        const QString path = r.url().path();
        const auto method = r.method();
        using M = QHttpServerRequest::Method;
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

    void signup(const QHttpServerRequest &r, QHttpServerResponder &&responder)
    {
        const QJsonObject b = bodyOf(r);
        const QString email = b.value("email").toString().trimmed().toLower();
        const QString password = b.value("password").toString();
        if (!email.contains('@') || password.size() < 6)
            return error(Status::UnprocessableEntity, "validation_failed",
                         "Email and a password of 6 or more characters are required")
                .write(std::move(responder));
        const QByteArray salt = randomBytes(16);
        afterHashing(
            std::move(responder), HashingQueue::Kind::CannotSucceed,
            [password, salt] { return QList<QByteArray>{hashPassword(password, salt)}; },
            [this, email, salt](const QList<QByteArray> &hash) {
                return signUp(email, {salt, hash.first()});
            });
    }

    // Whoever proves the mailbox sets the password, and with the code of their own sign-up: a
    // later sign-up of the same address (with another password) neither voids an earlier one's
    // code nor changes what that code confirms. The reply names the sign-up ("signup_id"), and
    // verifying its code with that id confirms it and no other. However many sign-ups the address
    // had, a new one is taken and its code comes within an interval.
    QHttpServerResponse signUp(const QString &email, const Password &password)
    {
        const SignUp made{QUuid::createUuid().toString(QUuid::WithoutBraces), password};
        bool confirmed = false;
        const auto existing = userByEmail(email, &confirmed);
        if (existing && confirmed)
            return error(Status::UnprocessableEntity, "user_already_exists", "User already registered");
        const QString id = existing ? *existing : createUser(email, password, false);
        if (id.isEmpty())
            return error(Status::InternalServerError, "unexpected_failure", "Could not create the account");
        // The sign-up's password is kept until its code is made, so a resend that names it finds it.
        QSqlQuery q;
        q.prepare("insert into codes(email, type, created, signup, salt, hash) values(?, 'signup', ?, ?, ?, ?)");
        q.addBindValue(email);
        q.addBindValue(nowSecs());
        q.addBindValue(made.id);
        q.addBindValue(password.salt);
        q.addBindValue(password.hash);
        if (!q.exec())
            return error(Status::InternalServerError, "unexpected_failure", "Could not keep the sign-up");
        askForSignUpCode(email, made);
        QJsonObject reply = userObject(id);
        reply.insert("signup_id", made.id);
        return QHttpServerResponse(reply);
    }

    void passwordSignIn(const QHttpServerRequest &r, QHttpServerResponder &&responder)
    {
        const QJsonObject b = bodyOf(r);
        const QString email = b.value("email").toString().trimmed().toLower();
        if (tooManyFailures(email))
            return error(Status::TooManyRequests, "over_request_rate_limit", "Too many sign-in attempts. Try again later.")
                .write(std::move(responder));
        bool confirmed = false;
        const std::optional<QString> id = userByEmail(email, &confirmed);
        const Password kept = id ? keptPassword(*id) : Password{};
        // An unknown address, or one without a password, costs the same hashing as a known one.
        const QByteArray salt = kept.hash.isEmpty() ? dummySalt : kept.salt;
        const QString password = b.value("password").toString();
        // Only a confirmed account's password can sign in: it is checked before the ones that cannot.
        const auto kind = confirmed && !kept.hash.isEmpty() && !isBanned(*id) ? HashingQueue::Kind::CanSucceed
                                                                              : HashingQueue::Kind::CannotSucceed;
        const bool queued = afterHashing(
            std::move(responder), kind, [password, salt] { return QList<QByteArray>{hashPassword(password, salt)}; },
            [this, email, id, kept](const QList<QByteArray> &hash) {
                doneAttempting(email);
                // Checked against the password as it was when the attempt began, if it is still the one kept.
                bool confirmed = false;
                const bool matches = id && !kept.hash.isEmpty() && hash.first() == kept.hash &&
                    userByEmail(email, &confirmed) == id && keptPassword(*id).hash == kept.hash;
                if (!matches) {
                    recordFailure(email);
                    return error(Status::BadRequest, "invalid_credentials", "Invalid login credentials");
                }
                if (!confirmed)
                    return error(Status::BadRequest, "email_not_confirmed", "Email not confirmed");
                if (isBanned(*id))
                    return banned();
                return QHttpServerResponse(newSession(*id));
            },
            // Dropped before it was checked: no guess was made.
            [this, email] { doneAttempting(email); });
        // Counted once queued; its answer comes on a later turn of the event loop.
        if (queued)
            ++attempting[email];
    }

    void doneAttempting(const QString &email)
    {
        if (--attempting[email] <= 0)
            attempting.remove(email);
    }

    QHttpServerResponse token(const QHttpServerRequest &r)
    {
        const QString grant = r.query().queryItemValue("grant_type");
        const QJsonObject b = bodyOf(r);
        if (grant == "refresh_token") {
            QSqlQuery q;
            q.prepare(
                "select t.session_id, t.used, s.user_id, s.aal, s.revoked from refresh_tokens t join sessions s on s.id = t.session_id where t.token = ?");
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
            if (isBanned(q.value(2).toString()))
                return banned();
            QSqlQuery u;
            u.prepare("update refresh_tokens set used = 1 where token = ?");
            u.addBindValue(b.value("refresh_token").toString());
            u.exec();
            journal.countActivity(q.value(2).toString(), false);
            return QHttpServerResponse(issue(q.value(2).toString(), q.value(0).toString(), q.value(3).toString()));
        }
        if (grant == "pkce") {
            QSqlQuery q;
            q.prepare("select user_id, challenge, created, used from auth_codes where code = ?");
            q.addBindValue(b.value("auth_code").toString());
            if (!q.exec() || !q.next() || q.value(3).toInt() || q.value(2).toLongLong() < nowSecs() - 300)
                return error(Status::BadRequest, "flow_state_not_found", "Invalid flow state");
            const QByteArray computed = b64url(
                QCryptographicHash::hash(b.value("code_verifier").toString().toUtf8(), QCryptographicHash::Sha256));
            if (computed != q.value(1).toString().toLatin1())
                return error(Status::BadRequest, "bad_code_verifier", "Code challenge does not match");
            if (isBanned(q.value(0).toString()))
                return banned();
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
        // Asking needs no password, so another program may ask too: its asking spaces the mails,
        // and the code the student is sent (or was sent a moment ago) stays good.
        askForCode(email, QStringLiteral("email"));
        return QHttpServerResponse(QJsonObject{});
    }

    QHttpServerResponse resend(const QHttpServerRequest &r)
    {
        const QJsonObject b = bodyOf(r);
        const QString email = b.value("email").toString().trimmed().toLower();
        bool confirmed = true;
        const auto id = userByEmail(email, &confirmed);
        if (b.value("type").toString() != "signup" || !id || confirmed)
            return error(Status::BadRequest, "validation_failed", "Nothing to resend");
        // A resend names no password: it mails a new code for the sign-up it names. Every code of a
        // sign-up is for a named one, so without a name there is nothing to send.
        const QString named = b.value("signup_id").toString();
        if (named.isEmpty())
            return error(Status::BadRequest, "validation_failed", "Name the sign-up, or sign up again for a new code");
        QSqlQuery q;
        q.prepare("select salt, hash from codes where email = ? and type = 'signup' and signup = ? and length(hash) > 0"
                  " order by rowid desc limit 1");
        q.addBindValue(email);
        q.addBindValue(named);
        if (!q.exec() || !q.next())
            return error(Status::BadRequest, "validation_failed", "No such sign-up: sign up again for a new code");
        askForSignUpCode(email, SignUp{named, {q.value(0).toByteArray(), q.value(1).toByteArray()}});
        return QHttpServerResponse(QJsonObject{});
    }

    QHttpServerResponse verify(const QHttpServerRequest &r)
    {
        const QJsonObject b = bodyOf(r);
        const QString email = b.value("email").toString().trimmed().toLower();
        const QString type = b.value("type").toString();
        const QStringList types = type == "signup" ? QStringList{"signup"} : QStringList{"email"};
        const auto id = userByEmail(email);
        // A sign-up's code confirms the sign-up named with it and no other, so a code mailed for
        // someone else's sign-up of the same address never confirms the student's. Every sign-up
        // code is made for a named sign-up: a guess that names none confirms nothing, and counts
        // against no one's code.
        const QString signUpID = type == "signup" ? b.value("signup_id").toString() : QString();
        QVariant taken;
        if (!id || (type == "signup" && signUpID.isEmpty()) ||
            !takeCode(email, types, b.value("token").toString(), &taken, signUpID))
            return error(Status::Forbidden, "otp_expired", "Token has expired or is invalid");
        if (isBanned(*id))
            return banned();
        if (type == "signup")
            confirm(*id, email, taken);
        return QHttpServerResponse(newSession(*id));
    }

    // The sign-up whose code was taken sets the password; the account is confirmed once, and the
    // codes of every other sign-up of it end there.
    void confirm(const QString &userID, const QString &email, const QVariant &codeRow)
    {
        QSqlQuery c;
        c.prepare("select salt, hash from codes where rowid = ?");
        c.addBindValue(codeRow);
        const bool carries = c.exec() && c.next() && !c.value(1).toByteArray().isEmpty();
        QSqlQuery q;
        if (carries) {
            q.prepare("update users set confirmed = 1, salt = ?, hash = ? where id = ? and confirmed = 0");
            q.addBindValue(c.value(0).toByteArray());
            q.addBindValue(c.value(1).toByteArray());
        } else {
            q.prepare("update users set confirmed = 1 where id = ? and confirmed = 0");
        }
        q.addBindValue(userID);
        if (q.exec() && q.numRowsAffected() > 0)
            journal.recordEvent(QStringLiteral("confirmed"), userID);
        QSqlQuery others;
        others.prepare("update codes set used = 1 where email = ? and type = 'signup' and used = 0");
        others.addBindValue(email);
        others.exec();
        pendingMails.remove(QStringLiteral("signup\n") + email);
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

    // A new password needs the e-mailed reauthentication code, or a session that began moments
    // ago (as a password reset's does): a session token alone is not enough.
    void putUser(const QHttpServerRequest &r, QHttpServerResponder &&responder)
    {
        const auto c = caller(r);
        if (!c)
            return error(Status::Unauthorized, "bad_jwt", "Invalid token").write(std::move(responder));
        if (hasVerifiedFactor(c->userID) && c->aal != "aal2")
            return error(Status::Forbidden, "insufficient_aal", "AAL2 required").write(std::move(responder));
        const QJsonObject b = bodyOf(r);
        const QString password = b.value("password").toString();
        if (!b.contains("nonce") && c->signedInAt <= nowSecs() - kFreshSignIn)
            return error(Status::BadRequest, "reauthentication_needed", "Password update requires reauthentication")
                .write(std::move(responder));
        if (b.contains("nonce") && !takeCode(c->email, {"reauthentication"}, b.value("nonce").toString()))
            return error(Status::BadRequest, "reauthentication_not_valid", "Verification code not valid").write(std::move(responder));
        if (password.size() < 8)
            return error(Status::UnprocessableEntity, "weak_password", "Password is too weak").write(std::move(responder));
        const Password kept = keptPassword(c->userID);
        const QByteArray salt = randomBytes(16);
        // Only a live session of the account asks this, so it can succeed.
        afterHashing(
            std::move(responder), HashingQueue::Kind::CanSucceed,
            [password, kept, salt] {
                return QList<QByteArray>{kept.hash.isEmpty() ? QByteArray() : hashPassword(password, kept.salt),
                                         hashPassword(password, salt)};
            },
            [this, userID = c->userID, kept, salt](const QList<QByteArray> &hashes) {
                if (!kept.hash.isEmpty() && hashes.at(0) == kept.hash)
                    return error(Status::UnprocessableEntity, "same_password",
                                 "New password should be different from the old password.");
                QSqlQuery q;
                q.prepare("update users set salt = ?, hash = ? where id = ?");
                q.addBindValue(salt);
                q.addBindValue(hashes.at(1));
                q.addBindValue(userID);
                q.exec();
                journal.recordChange(userID, QStringLiteral("update"), QStringLiteral("users"));
                return QHttpServerResponse(userObject(userID));
            });
    }

    QHttpServerResponse reauthenticate(const QHttpServerRequest &r)
    {
        const auto c = caller(r);
        if (!c)
            return error(Status::Unauthorized, "bad_jwt", "Invalid token");
        askForCode(c->email, QStringLiteral("reauthentication"));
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
        journal.recordChange(c->userID, QStringLiteral("insert"), QStringLiteral("factors"));
        const QString uri = QStringLiteral("otpauth://totp/Sarvel:%1?secret=%2&issuer=Sarvel")
                                .arg(QString::fromLatin1(QUrl::toPercentEncoding(c->email)), secret);
        return QHttpServerResponse(QJsonObject{{"id", id},
                                               {"type", "totp"},
                                               {"friendly_name", b.value("friendly_name")},
                                               {"totp",
                                                QJsonObject{{"qr_code", QStringLiteral("data:image/svg+xml;utf-8,") + qrSvg(uri)},
                                                            {"secret", secret},
                                                            {"uri", uri}}}});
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
            journal.recordChange(c->userID, QStringLiteral("delete"), QStringLiteral("factors"));
            return QHttpServerResponse(QJsonObject{{"id", factorID}});
        }
        if (parts.size() == 2 && parts[1] == "challenge" && r.method() == M::Post) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            QSqlQuery q;
            q.prepare("insert into challenges(id, factor_id, created) values(?, ?, ?)");
            q.addBindValue(id);
            q.addBindValue(factorID);
            q.addBindValue(nowSecs());
            q.exec();
            return QHttpServerResponse(QJsonObject{{"id", id}, {"type", "totp"}, {"expires_at", nowSecs() + 300}});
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
            if (!ch.exec() || !ch.next() || ch.value(0).toLongLong() < nowSecs() - 300)
                return error(Status::UnprocessableEntity, "mfa_challenge_expired", "Challenge expired");
            const QByteArray key = fromBase32(secret);
            // Authenticator apps read the wall clock, whatever the records are dated by.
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
            if (status != "verified")
                journal.recordEvent(QStringLiteral("mfa"), c->userID);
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
        static const QStringList columns = {"id",         "email",       "full_name",  "avatar_url",     "plan",
                                            "created_at", "birth_month", "birth_year", "terms_agreed_at"};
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
            const QJsonObject b = bodyOf(r);
            QStringList assignments;
            QVariantList values;
            for (const QString &key : b.keys()) {
                if (key != "birth_month" && key != "birth_year" && key != "terms_agreed_at")
                    return error(Status::BadRequest, "42703", "No such column");
                assignments.append(key + QStringLiteral(" = ?"));
                values.append(key == "terms_agreed_at" && b.value(key).toString() == "now" ? QVariant(isoNow())
                                                                                           : b.value(key).toVariant());
            }
            // A change that reaches no row (another account's, or a row that is missing) stored
            // nothing, and says so.
            QSqlQuery q;
            if (assignments.isEmpty()) {
                q.prepare("select count(*) from profiles where id = ?");
                q.addBindValue(c->userID);
            } else {
                q.prepare("update profiles set " + assignments.join(QStringLiteral(", ")) + " where id = ?");
                for (const QVariant &v : std::as_const(values))
                    q.addBindValue(v);
                q.addBindValue(c->userID);
            }
            // With no filter, row security leaves the caller's own row.
            const bool reached = (wanted.isEmpty() || wanted == c->userID) && q.exec() &&
                (assignments.isEmpty() ? q.next() && q.value(0).toInt() > 0 : q.numRowsAffected() > 0);
            if (!reached)
                return error(Status::NotFound, "PGRST116", "No row matched the filter");
            if (!assignments.isEmpty())
                journal.recordChange(c->userID, QStringLiteral("update"), QStringLiteral("profiles"));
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
            if (!rating.isUndefined() && !rating.isNull() &&
                (!rating.isDouble() || rating.toDouble() != double(rating.toInt()) || rating.toInt() < 1 || rating.toInt() > 5))
                return error(Status::BadRequest, "23514", "The rating must be a whole number from 1 to 5");
            QSqlQuery q;
            q.prepare("insert into feedback(user_id, rating, message, app_version, created_at) values(?, ?, ?, ?, ?)");
            q.addBindValue(c->userID);
            q.addBindValue(rating.isDouble() ? QVariant(rating.toInt()) : QVariant());
            q.addBindValue(b.value("message").toString());
            q.addBindValue(b.contains("app_version") ? QVariant(b.value("app_version").toString()) : QVariant());
            q.addBindValue(isoNow());
            q.exec();
            journal.recordEvent(QStringLiteral("feedback"), c->userID, rating.isDouble() ? QString::number(rating.toInt()) : QString());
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
        // All of the account goes, or none of it.
        QSqlDatabase db = QSqlDatabase::database();
        bool ok = db.transaction();
        journal.recordChange(c->userID, QStringLiteral("delete"), QStringLiteral("users"));
        const std::pair<const char *, QString> deletes[] = {{"delete from feedback where user_id = ?", c->userID},
                                                            {"delete from activity where user_id = ?", c->userID},
                                                            {"delete from profiles where id = ?", c->userID},
                                                            {"delete from factors where user_id = ?", c->userID},
                                                            {"delete from sessions where user_id = ?", c->userID},
                                                            {"delete from users where id = ?", c->userID},
                                                            {"delete from codes where email = ?", c->email}};
        for (const auto &[sql, value] : deletes) {
            QSqlQuery q;
            q.prepare(QString::fromLatin1(sql));
            q.addBindValue(value);
            ok = ok && q.exec();
        }
        if (!ok || !db.commit()) {
            db.rollback();
            return QHttpServerResponse(QJsonObject{{"error", "Could not delete the account"}}, Status::InternalServerError);
        }
        return QHttpServerResponse(QJsonObject{{"deleted", true}});
    }

    // --- the admin console's function

    bool isAdmin(const QString &email) const { return admins.contains(email.toLower()); }

    // Administrator rights follow a confirmed sign-in: an account whose address was proven by
    // its sign-up code and that has a password, never one the Google stand-in made.
    bool servesAsAdmin(const Caller &c) const
    {
        if (!isAdmin(c.email))
            return false;
        QSqlQuery q;
        q.prepare("select confirmed, length(hash) from users where id = ?");
        q.addBindValue(c.userID);
        return q.exec() && q.next() && q.value(0).toInt() != 0 && q.value(1).toInt() > 0;
    }

    static QHttpServerResponse adminRefusal(Status status, const QString &text)
    {
        return QHttpServerResponse(QJsonObject{{"error", text}}, status);
    }

    // Every call proves anew that a live session of an administrator makes it.
    QHttpServerResponse adminOverview(const QHttpServerRequest &r)
    {
        bool expired = false;
        const auto c = caller(r, &expired);
        // A token that ran out is the one refusal the application mends itself, by refreshing.
        if (!c && expired)
            return adminRefusal(Status::Unauthorized, QStringLiteral("The session token has expired."));
        if (!c)
            return adminRefusal(Status::Forbidden, QStringLiteral("Sign in again to continue."));
        if (!servesAsAdmin(*c))
            return adminRefusal(Status::Forbidden, QStringLiteral("This account isn't an admin."));
        const QJsonObject b = bodyOf(r);
        if (b.contains("action"))
            return setBan(b.value("action").toString(), b.value("userId").toString());
        if (b.value("check").toBool())
            return QHttpServerResponse(QJsonObject{});
        updateSite->probe();
        // Days are cut in the caller's zone when it names one this computer knows.
        const QTimeZone zone = AdminDayZone::fromName(b.value(AdminDayZone::key).toString())
                                   .value_or(QTimeZone::systemTimeZone().isValid() ? QTimeZone::systemTimeZone() : QTimeZone::utc());
        return QHttpServerResponse(overview(zone));
    }

    // A ban ends the account's sessions and refuses its sign-ins and refreshes until the unban.
    QHttpServerResponse setBan(const QString &action, const QString &userID)
    {
        if (action != "ban" && action != "unban")
            return adminRefusal(Status::BadRequest, QStringLiteral("Unknown action."));
        QSqlQuery q;
        q.prepare("select email from users where id = ?");
        q.addBindValue(userID);
        if (!q.exec() || !q.next())
            return adminRefusal(Status::NotFound, QStringLiteral("There's no such account."));
        if (isAdmin(q.value(0).toString()))
            return adminRefusal(Status::BadRequest, QStringLiteral("An admin account can't be banned or unbanned."));
        QSqlQuery u;
        u.prepare("update users set banned = ? where id = ?");
        u.addBindValue(action == "ban" ? 1 : 0);
        u.addBindValue(userID);
        if (!u.exec())
            return adminRefusal(Status::InternalServerError, QStringLiteral("Couldn't change that account. Try again."));
        if (action == "ban") {
            QSqlQuery s;
            s.prepare("update sessions set revoked = 1 where user_id = ?");
            s.addBindValue(userID);
            s.exec();
        }
        journal.recordChange(userID, action, QStringLiteral("users"));
        return QHttpServerResponse(QJsonObject{{"ok", true}});
    }

    // The account kind: the column, or for rows older than it, whether a password was ever set.
    static constexpr const char *kProvider = "coalesce(u.provider, case when length(u.hash) > 0 then 'email' else 'google' end)";

    // The whole overview, counted afresh from the tables on every call, with its days those
    // of `zone`.
    QJsonObject overview(const QTimeZone &zone) const
    {
        QElapsedTimer took;
        took.start();
        bool ok = true;
        // Each statement's text is fixed; values are bound.
        auto run = [&ok](QSqlQuery &q, const QString &sql, const QVariantList &values = {}) {
            q.prepare(sql);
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
            QSqlQuery q;
            return run(q, sql, values) && q.next() ? q.value(0).toLongLong() : 0;
        };
        const QDateTime at = now();
        const QDate today = at.toTimeZone(zone).date();
        auto day = [](const QDate &d) { return d.toString(Qt::ISODate); };
        const QString provider = QString::fromLatin1(kProvider);

        QJsonArray users;
        QSqlQuery q;
        if (run(q,
                "select u.id, u.email, " + provider +
                    ", u.confirmed, u.banned, u.created_at,"
                    " (select max(s.created) from sessions s where s.user_id = u.id) from users u order by u.created_at, u.rowid")) {
            while (q.next()) {
                QJsonObject user{{"id", q.value(0).toString()},       {"email", q.value(1).toString()},
                                 {"provider", q.value(2).toString()}, {"confirmed", q.value(3).toInt() != 0},
                                 {"banned", q.value(4).toInt() != 0}, {"createdAt", q.value(5).toString()}};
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
        QHash<QString, QMap<QDate, Use>> use;
        if (run(q, "select a.user_id, a.slot, a.refreshes, a.sign_ins from activity a join users u on u.id = a.user_id"
                   " where a.refreshes + a.sign_ins > 0")) {
            while (q.next()) {
                Use &u = use[q.value(0).toString()][QDateTime::fromSecsSinceEpoch(q.value(1).toLongLong(), zone).date()];
                u.refreshes += q.value(2).toLongLong();
                u.signIns += q.value(3).toLongLong();
            }
        }
        // How many accounts were used on some day from `from` to `to`.
        auto usedBetween = [&use](const QDate &from, const QDate &to) {
            qint64 n = 0;
            for (const QMap<QDate, Use> &usedDays : use) {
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
                ++d.active;
                d.refreshes += it->refreshes;
                d.signIns += it->signIns;
            }
        }
        if (run(q, "select created_at from users")) {
            while (q.next()) {
                const QDateTime created = QDateTime::fromString(q.value(0).toString(), Qt::ISODateWithMs);
                if (created.isValid())
                    ++days[created.toTimeZone(zone).date()].signups;
            }
        }
        QJsonArray daily;
        for (QDate d = first; d <= today; d = d.addDays(1)) {
            const DayCounts c = days.value(d);
            daily.append(QJsonObject{{"day", day(d)},
                                     {"activeUsers", c.active},
                                     {"refreshes", c.refreshes},
                                     {"signups", c.signups},
                                     {"signIns", c.signIns}});
        }

        QHash<QString, qint64> lastUsed;
        if (run(q, "select " + provider + ", max(s.created) from sessions s join users u on u.id = s.user_id group by 1")) {
            while (q.next())
                lastUsed.insert(q.value(0).toString(), q.value(1).toLongLong());
        }
        QJsonArray methods;
        if (run(q,
                "select " + provider +
                    ", count(*), sum(case when u.created_at > ? then 1 else 0 end) from users u group by 1 order by 1",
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

        const double bytes = double(count("pragma page_count")) * double(count("pragma page_size"));
        const QJsonObject database{{"sizeMB", bytes / (1024.0 * 1024.0)},
                                   {"profiles", count("select count(*) from profiles")},
                                   {"feedback", count("select count(*) from feedback")},
                                   {"auditEntries", count("select count(*) from events where kind = 'change'")},
                                   // Neither is kept here.
                                   {"focusSessions", 0},
                                   {"waitlist", 0}};

        qint64 returning = 0, oneDay = 0;
        for (const QMap<QDate, Use> &usedDays : use)
            (usedDays.size() >= 2 ? returning : oneDay) += 1;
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
        QJsonArray adminIDs;
        for (const QString &email : admins) {
            QSqlQuery a;
            if (run(a, "select id from users where email = ?", {email}) && a.next())
                adminIDs.append(a.value(0).toString());
        }
        const QJsonObject security{{"tables", tables}, {"exposedFunctions", QJsonArray()}, {"admins", adminIDs}};

        QJsonObject reply{{"users", users},          {"feedback", feedback},   {"audit", audit},
                          {"generatedAt", isoNow()}, {"analytics", analytics}, {"security", security}};
        updateSite->report(reply);
        // No build number reaches this backend, so "builds" stays out of the reply.
        reply.insert("database", QJsonObject{{"ok", ok}, {"ms", took.elapsed()}});
        return reply;
    }

    // --- the stand-in for the Google step
    //
    // It proves what Google's page would: that the person at the keyboard holds the address. Its
    // page takes an address, mails a code there (to the outbox, as every other flow does) and
    // asks for it before it signs anyone in or makes an account. It never stands in for an
    // account that has a password or for an administrator's address, and it completes only from
    // its own page: by POST, with the page's one-time token.

    static QHttpServerResponse standInPage(const QString &body, Status status = Status::Ok)
    {
        const QByteArray page = (QStringLiteral(
                                     "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sign in (local backend)</title>"
                                     "</head><body style=\"font-family:sans-serif;max-width:28em;margin:4em auto\">"
                                     "<h1>Google sign-in (local stand-in)</h1>") +
                                 body + QStringLiteral("</body></html>"))
                                    .toUtf8();
        QHttpServerResponse response("text/html; charset=utf-8", page, status);
        response.addHeader("Cache-Control", "no-store");
        response.addHeader("Content-Security-Policy", "frame-ancestors 'none'");
        response.addHeader("X-Frame-Options", "DENY");
        return response;
    }

    static QHttpServerResponse standInRefusal(const char *text, Status status = Status::Forbidden)
    {
        return QHttpServerResponse("text/plain", text, status);
    }

    // A one-time token for the page's next form: for the sign-in with `challenge`, and once an
    // address was given, for that address only.
    QString newFormToken(const QString &challenge, const QString &email = QString()) const
    {
        const QString token = randomToken();
        QSqlQuery ins;
        ins.prepare("insert into form_tokens(token, challenge, created, email) values(?, ?, ?, ?)");
        ins.addBindValue(token);
        ins.addBindValue(challenge);
        ins.addBindValue(nowSecs());
        ins.addBindValue(email.isEmpty() ? QVariant() : QVariant(email));
        ins.exec();
        return token;
    }

    // Takes the form's token: the address it was made for (empty for the page's first form), or
    // nothing when it is unknown, used, older than ten minutes, or made for another sign-in.
    std::optional<QString> takeFormToken(const QString &token, const QString &challenge) const
    {
        QSqlQuery t;
        t.prepare("select challenge, created, used, email from form_tokens where token = ?");
        t.addBindValue(token);
        if (token.isEmpty() || challenge.isEmpty() || !t.exec() || !t.next())
            return std::nullopt;
        QSqlQuery u;
        u.prepare("update form_tokens set used = 1 where token = ?");
        u.addBindValue(token);
        u.exec();
        if (t.value(2).toInt() || t.value(1).toLongLong() <= nowSecs() - 600 || t.value(0).toString() != challenge)
            return std::nullopt;
        return t.value(3).toString();
    }

    QHttpServerResponse authorize(const QHttpServerRequest &r)
    {
        const QUrlQuery q = r.query();
        if (q.queryItemValue("redirect_to", QUrl::FullyDecoded) != "sarvel://auth-callback" ||
            q.queryItemValue("code_challenge_method").toLower() != "s256" || q.queryItemValue("code_challenge").isEmpty())
            return QHttpServerResponse("text/plain", "This sign-in link is not valid.", Status::BadRequest);
        const QString challenge = q.queryItemValue("code_challenge", QUrl::FullyDecoded);
        return standInPage(
            QStringLiteral("<p>This local backend stands in for Google. Enter your address: it mails a 6-digit code there "
                           "(to outbox.jsonl in its data folder), as Google would check that the address is yours. "
                           "Accounts that have a password sign in with it.</p>"
                           "<form method=\"post\" action=\"/auth/v1/authorize/complete\">"
                           "<input type=\"hidden\" name=\"code_challenge\" value=\"%1\">"
                           "<input type=\"hidden\" name=\"form_token\" value=\"%2\">"
                           "<input type=\"email\" name=\"email\" required autofocus> <button type=\"submit\">Continue</button>"
                           "</form>")
                .arg(challenge.toHtmlEscaped(), newFormToken(challenge)));
    }

    // The page's second step: the code it mailed to `email`, asked for with a token for that address.
    QHttpServerResponse codePage(const QString &challenge, const QString &email, const QString &notice = QString(),
                                 Status status = Status::Ok) const
    {
        return standInPage(QStringLiteral(
                               "%1<p>A 6-digit code went to <b>%2</b> (in the local backend's outbox). Enter it to continue.</p>"
                               "<form method=\"post\" action=\"/auth/v1/authorize/confirm\">"
                               "<input type=\"hidden\" name=\"code_challenge\" value=\"%3\">"
                               "<input type=\"hidden\" name=\"form_token\" value=\"%4\">"
                               "<input type=\"text\" name=\"code\" inputmode=\"numeric\" autocomplete=\"one-time-code\" "
                               "pattern=\"[0-9]{6}\" maxlength=\"6\" required autofocus> <button type=\"submit\">Continue</button>"
                               "</form>")
                               .arg(notice.isEmpty() ? QString() : QStringLiteral("<p><b>%1</b></p>").arg(notice.toHtmlEscaped()),
                                    email.toHtmlEscaped(), challenge.toHtmlEscaped(), newFormToken(challenge, email)),
                           status);
    }

    // The request came from a page this server served: browsers name the origin of a form's POST.
    static bool fromOwnPage(const QHttpServerRequest &r)
    {
        const QByteArray own = "http://" + r.value("Host");
        const QByteArray origin = r.value("Origin");
        if (!origin.isEmpty())
            return origin == own;
        return r.value("Referer").startsWith(own + "/auth/v1/authorize");
    }

    static QUrlQuery formOf(const QHttpServerRequest &r)
    {
        QString form = QString::fromUtf8(r.body());
        form.replace(QLatin1Char('+'), QStringLiteral("%20"));
        return QUrlQuery(form);
    }

    // Why the stand-in will not sign `email` in, if it will not.
    std::optional<QHttpServerResponse> standInRefuses(const QString &email) const
    {
        if (isAdmin(email))
            return standInRefusal("An administrator's account signs in with its password.");
        if (const auto existing = userByEmail(email); existing && hasPassword(*existing))
            return standInRefusal("This account signs in with its password.");
        return std::nullopt;
    }

    // One of the page's forms as it was sent: its fields, the sign-in it belongs to, and the
    // address its token was made for (none on the first form).
    struct PageForm
    {
        QUrlQuery fields;
        QString challenge;
        QString email;
    };

    // Why a form is refused unless it came from the page, by POST, with a live token of its step.
    std::optional<QHttpServerResponse> refusePageForm(const QHttpServerRequest &r, bool secondStep, PageForm &form) const
    {
        if (r.method() != QHttpServerRequest::Method::Post)
            return standInRefusal("Continue from the sign-in page.", Status::MethodNotAllowed);
        if (!fromOwnPage(r))
            return standInRefusal("Continue from the sign-in page.");
        form.fields = formOf(r);
        form.challenge = form.fields.queryItemValue("code_challenge", QUrl::FullyDecoded);
        const auto token = takeFormToken(form.fields.queryItemValue("form_token", QUrl::FullyDecoded), form.challenge);
        if (!token || token->isEmpty() == secondStep)
            return standInRefusal("This sign-in page has expired. Start again from Sarvel.");
        form.email = *token;
        return std::nullopt;
    }

    QHttpServerResponse authorizeComplete(const QHttpServerRequest &r)
    {
        PageForm form;
        if (auto refusal = refusePageForm(r, false, form))
            return std::move(*refusal);
        const QString email = form.fields.queryItemValue("email", QUrl::FullyDecoded).trimmed().toLower();
        const QString challenge = form.challenge;
        if (!email.contains('@'))
            return standInRefusal("Enter an e-mail address.", Status::BadRequest);
        if (auto refusal = standInRefuses(email))
            return std::move(*refusal);
        switch (askForCode(email, QStringLiteral("google"))) {
        case Mailing::Sent:
            return codePage(challenge, email);
        case Mailing::InMailbox:
            return codePage(challenge, email,
                            QStringLiteral("A code went to this address less than a minute ago: enter that one."));
        case Mailing::Later:
            break;
        }
        return codePage(challenge, email, QStringLiteral("Your code goes to this address within a minute."));
    }

    QHttpServerResponse authorizeConfirm(const QHttpServerRequest &r)
    {
        PageForm form;
        if (auto refusal = refusePageForm(r, true, form))
            return std::move(*refusal);
        const QString &email = form.email;
        const QString &challenge = form.challenge;
        if (auto refusal = standInRefuses(email))
            return std::move(*refusal);
        // Wrong codes count against the code as they do everywhere: the fifth ends it.
        if (!takeCode(email, {QStringLiteral("google")}, form.fields.queryItemValue("code", QUrl::FullyDecoded).trimmed()))
            return codePage(challenge, email,
                            QStringLiteral(
                                "That code didn't match or has expired. Check it, or start again from Sarvel for a new one."),
                            Status::Forbidden);
        const QString userID = userByEmail(email).value_or(QString());
        const QString id = userID.isEmpty() ? createUser(email, std::nullopt, true) : userID;
        if (id.isEmpty())
            return standInRefusal("The account could not be made. Start again from Sarvel.", Status::InternalServerError);
        const QString code = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QSqlQuery ins;
        ins.prepare("insert into auth_codes(code, user_id, challenge, created) values(?, ?, ?, ?)");
        ins.addBindValue(code);
        ins.addBindValue(id);
        ins.addBindValue(challenge);
        ins.addBindValue(nowSecs());
        ins.exec();
        // Only ever back to the application's own callback.
        QHttpServerResponse response("text/plain", "Returning to Sarvel.", Status::Found);
        response.addHeader("Location", "sarvel://auth-callback?code=" + QUrl::toPercentEncoding(code));
        return response;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // Every file it writes (the database and SQLite's journals, the outbox) is its user's alone.
    umask(077);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sarvel-devbackend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in for Sarvel's account backend (loopback only)."));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder for the database and outbox.jsonl."),
                                  QStringLiteral("folder"));
    QCommandLineOption keyOption(QStringLiteral("publishable-key"),
                                 QStringLiteral("The key every request must carry as \"apikey\"."), QStringLiteral("key"),
                                 QStringLiteral("sb_publishable_local_devbackend_0000000000"));
    QCommandLineOption ttlOption(QStringLiteral("access-lifetime"), QStringLiteral("Access token lifetime in seconds."),
                                 QStringLiteral("seconds"), QStringLiteral("3600"));
    QCommandLineOption intervalOption(QStringLiteral("code-interval"),
                                      QStringLiteral("Seconds before another code may go to the same address."),
                                      QStringLiteral("seconds"), QStringLiteral("60"));
    QCommandLineOption secretOption(QStringLiteral("jwt-secret"),
                                    QStringLiteral("The token signing secret (tests); random when not given."),
                                    QStringLiteral("text"));
    QCommandLineOption adminOption(QStringLiteral("admin"), QStringLiteral("An administrator's e-mail address (repeatable)."),
                                   QStringLiteral("email"));
    QCommandLineOption challengeLifetimeOption(QStringLiteral("challenge-token-lifetime"),
                                               QStringLiteral("Seconds a human-check token of the stand-in provider lives."),
                                               QStringLiteral("seconds"), QStringLiteral("300"));
    QCommandLineOption breachedOption(
        QStringLiteral("breached-password"),
        QStringLiteral("A password the breached-password range interface lists, besides the common ones (repeatable)."),
        QStringLiteral("password"));
    QCommandLineOption nowOption(QStringLiteral("now"),
                                 QStringLiteral("Date records from this instant on (ISO 8601, tests); the clock runs on from it. "
                                                "Local days follow the TZ environment variable."),
                                 QStringLiteral("instant"));
    QCommandLineOption updateSiteOption(QStringLiteral("update-site"),
                                        QStringLiteral("The update site whose /version.json the admin overview reports (default: "
                                                       "SARVEL_UPDATE_SITE_URL, else the build's update site)."),
                                        QStringLiteral("url"));
    parser.addOptions({portOption, dataOption, keyOption, ttlOption, intervalOption, secretOption, adminOption,
                       challengeLifetimeOption, breachedOption, nowOption, updateSiteOption});
    parser.process(app);

    DevBackend backend;
    backend.publishableKey = parser.value(keyOption);
    backend.accessSeconds = qMax<qint64>(1, parser.value(ttlOption).toLongLong());
    for (const QString &email : parser.values(adminOption))
        backend.admins.append(email.trimmed().toLower());
    if (parser.isSet(nowOption)) {
        const QDateTime start = QDateTime::fromString(parser.value(nowOption), Qt::ISODateWithMs);
        if (!start.isValid()) {
            fprintf(stderr, "devbackend: --now takes an ISO 8601 instant\n");
            return 1;
        }
        backend.clock.startAt(start.toUTC());
    }
    backend.updateSite.emplace(UpdateSite::choose(parser.isSet(updateSiteOption) ? std::optional<QString>(parser.value(updateSiteOption))
                                                                                 : std::nullopt));
    backend.codeInterval = qMax<qint64>(0, parser.value(intervalOption).toLongLong());
    if (parser.isSet(secretOption))
        backend.jwtSecret = parser.value(secretOption).toUtf8();
    for (const QString &password : parser.values(breachedOption))
        backend.breached.add(password);
    for (const QString &password : commonPasswords())
        backend.breached.add(password);
    backend.dataDir = parser.isSet(dataOption) ? parser.value(dataOption)
                                               : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                                                     .filePath(QStringLiteral("SarvelMeboApp-devbackend"));
    if (!backend.open()) {
        fprintf(stderr, "devbackend: cannot open the database in %s\n", qPrintable(backend.dataDir));
        return 1;
    }

    // Password hashing takes its own threads, a few at most, so one sign-in does not hold up the
    // requests of others.
    HashingQueue hashing(qBound(1, QThread::idealThreadCount(), 4));
    backend.hashing = &hashing;

    QHttpServer server;
    auto any = [&backend](const QHttpServerRequest &r, QHttpServerResponder &&responder) {
        backend.handle(r, std::move(responder));
    };
    auto withArg = [&backend](const QString &, const QHttpServerRequest &r, QHttpServerResponder &&responder) {
        backend.handle(r, std::move(responder));
    };
    for (const char *path : {"/auth/v1/signup", "/auth/v1/token", "/auth/v1/logout", "/auth/v1/otp", "/auth/v1/resend",
                             "/auth/v1/verify", "/auth/v1/user", "/auth/v1/reauthenticate", "/auth/v1/factors", "/rest/v1/profiles",
                             "/rest/v1/feedback", "/functions/v1/delete-account", "/functions/v1/admin-overview"})
        server.route(QString::fromLatin1(path), any);
    server.route(QStringLiteral("/auth/v1/factors/<arg>"), withArg);
    server.route(QStringLiteral("/auth/v1/factors/<arg>/challenge"), withArg);
    server.route(QStringLiteral("/auth/v1/factors/<arg>/verify"), withArg);
    server.route(QStringLiteral("/auth/v1/authorize"), [&backend](const QHttpServerRequest &r) { return backend.authorize(r); });
    server.route(QStringLiteral("/auth/v1/authorize/complete"),
                 [&backend](const QHttpServerRequest &r) { return backend.authorizeComplete(r); });
    server.route(QStringLiteral("/auth/v1/authorize/confirm"),
                 [&backend](const QHttpServerRequest &r) { return backend.authorizeConfirm(r); });
    // The breached-password range interface: point the check's address here.
    server.route(QStringLiteral("/range/<arg>"), QHttpServerRequest::Method::Get,
                 [&backend](const QString &prefix, const QHttpServerRequest &r) { return backend.breached.range(prefix, r); });

    // The human-check provider's stand-in: point the challenge host setting here.
    addChallengeStandIn(server, qMax<qint64>(100, qint64(parser.value(challengeLifetimeOption).toDouble() * 1000)));

    // Bodies are bounded at the socket: the server would read any size before a handler runs.
    // The listener also keeps the connections below the descriptor limit and closes slow ones.
    BoundedTcpServer::raiseDescriptorLimit();
    auto *listener = new BoundedTcpServer(64 * 1024);
    // Room for a burst of connections the server has not taken in yet, as a busy machine may be slow to.
    listener->setListenBacklogSize(512);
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
    backend.updateSite->probe();
    return app.exec();
}
