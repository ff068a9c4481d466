// The local backend is the default that scripts/run-app starts, so it is still a server on this
// computer: these are its refusals, asked of the real process over loopback.

#include "AuthFixture.h"

#include "DevBackend.h"

#include "account/PasswordPolicy.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QtEndian>

#include <algorithm>

#ifdef SARVEL_DEVBACKEND

namespace {

using Answer = DevBackendAnswer;

QString wrong(const QString &code)
{
    return QStringLiteral("%1").arg((code.toInt() + 1) % 1000000, 6, 10, QLatin1Char('0'));
}

} // namespace

class DevBackendRefusals : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        QString why;
        ASSERT_TRUE(backend.start(QStringLiteral("refusals-secret"),
                                  {QStringLiteral("--code-interval"), QStringLiteral("0"), QStringLiteral("--breached-password"),
                                   QStringLiteral("Lantern-Pebble-Violin-58")},
                                  &why))
            << why.toStdString();
        base = QUrl(QString::fromUtf8(qgetenv("SARVEL_BACKEND_URL")));
    }
    void TearDown() override
    {
        backend.stop();
        SarvelTest::TearDown();
    }

    Answer send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {},
                QList<std::pair<QByteArray, QByteArray>> headers = {{"apikey", DevBackend::publishableKey.toUtf8()}})
    {
        QNetworkRequest request(base.resolved(QUrl(pathAndQuery)));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply *reply = net.sendCustomRequest(request, method, body);
        Waiter w;
        QObject::connect(reply, &QNetworkReply::finished, [&] { w.fire(); });
        EXPECT_TRUE(w.wait(20000));
        reply->deleteLater();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), reply->rawHeader("Location")};
    }
    Answer post(const QString &path, const QJsonObject &o) { return send("POST", path, QJsonDocument(o).toJson()); }
    Answer bearer(const QByteArray &method, const QString &path, const QString &access, const QJsonObject &o = {})
    {
        return send(method, path, o.isEmpty() ? QByteArray() : QJsonDocument(o).toJson(),
                    {{"apikey", DevBackend::publishableKey.toUtf8()}, {"Authorization", "Bearer " + access.toUtf8()}});
    }
    Answer password(const QString &email, const QString &pw)
    {
        return post(QStringLiteral("/auth/v1/token?grant_type=password"), {{"email", email}, {"password", pw}});
    }
    Answer verify(const QString &email, const QString &type, const QString &code)
    {
        return post(QStringLiteral("/auth/v1/verify"), {{"email", email}, {"type", type}, {"token", code}});
    }
    // A confirmed account with `pw`; returns its first session.
    QJsonObject account(const QString &email, const QString &pw = kDevBackendPassword)
    {
        EXPECT_EQ(post(QStringLiteral("/auth/v1/signup"), {{"email", email}, {"password", pw}}).status, 200);
        const Answer a = verify(email, QStringLiteral("signup"), backend.lastCode(email, QStringLiteral("signup")));
        EXPECT_EQ(a.status, 200);
        return a.object();
    }
    QUrl authorizeURL(const QString &challenge) const
    {
        QUrl url = base.resolved(QUrl(QStringLiteral("/auth/v1/authorize")));
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("provider"), QStringLiteral("google"));
        q.addQueryItem(QStringLiteral("redirect_to"), QStringLiteral("sarvel://auth-callback"));
        q.addQueryItem(QStringLiteral("code_challenge"), challenge);
        q.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
        url.setQuery(q);
        return url;
    }
    // The page's one-time token, as the page carries it.
    QString formToken(const QString &challenge)
    {
        const Answer page = send("GET", QStringLiteral("/auth/v1/authorize?") + authorizeURL(challenge).query(QUrl::FullyEncoded));
        return QRegularExpression(QStringLiteral("name=\"form_token\" value=\"([^\"]*)\""))
            .match(QString::fromUtf8(page.body))
            .captured(1);
    }
    Answer completeGoogle(const QString &email, const QString &challenge, const QString &token, const QByteArray &origin = "own",
                          const QByteArray &method = "POST")
    {
        QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", "application/x-www-form-urlencoded"}};
        if (origin == "own")
            headers.append({"Origin", base.toString(QUrl::StripTrailingSlash).toLatin1()});
        else if (!origin.isEmpty())
            headers.append({"Origin", origin});
        const QByteArray form = "code_challenge=" + QUrl::toPercentEncoding(challenge) +
            "&form_token=" + QUrl::toPercentEncoding(token) + "&email=" + QUrl::toPercentEncoding(email);
        return send(method, QStringLiteral("/auth/v1/authorize/complete"), method == "POST" ? form : QByteArray(), headers);
    }

    DevBackend backend{QStringLiteral(SARVEL_DEVBACKEND)};
    QNetworkAccessManager net;
    QUrl base;
};

// Each row is one request made after the rows before it, and the status it must get.
TEST_F(DevBackendRefusals, RefusesWhatTheRealServiceWouldRefuse)
{
    const QJsonObject pwSession = account(QStringLiteral("has.password@example.org"));
    const QString challenge = AuthManager::codeChallenge(QStringLiteral("verifier-one"));
    QString token, usedToken, googleCode, code1, code2, factorID, factorSecret, challengeID, refresh1, refresh2, access2;

    struct Row
    {
        const char *name;
        std::function<Answer()> request;
        int status;
    };
    const QList<Row> rows{
        // The Google stand-in: never a skeleton key.
        {"the page's completion by GET",
         [&] { return completeGoogle("has.password@example.org", challenge, formToken(challenge), "own", "GET"); }, 405},
        {"a POST without the page's token", [&] { return completeGoogle("new.google@example.org", challenge, QString()); }, 403},
        {"a POST from another origin",
         [&] { return completeGoogle("new.google@example.org", challenge, formToken(challenge), "http://evil.example"); }, 403},
        {"a POST naming no origin",
         [&] { return completeGoogle("new.google@example.org", challenge, formToken(challenge), QByteArray()); }, 403},
        {"a token made for another sign-in",
         [&] { return completeGoogle("new.google@example.org", QStringLiteral("other"), formToken(challenge)); }, 403},
        {"an account that has a password",
         [&] { return completeGoogle("has.password@example.org", challenge, formToken(challenge)); }, 403},
        {"a new Google account from its own page",
         [&] {
             usedToken = formToken(challenge);
             const Answer a = completeGoogle("new.google@example.org", challenge, usedToken);
             googleCode = QUrlQuery(QUrl::fromEncoded(a.location)).queryItemValue(QStringLiteral("code"));
             EXPECT_TRUE(a.location.startsWith("sarvel://auth-callback?code=")) << a.location.toStdString();
             return a;
         },
         302},
        {"the same token again", [&] { return completeGoogle("new.google@example.org", challenge, usedToken); }, 403},
        {"the code exchange without the publishable key",
         [&] {
             return send("POST", QStringLiteral("/auth/v1/token?grant_type=pkce"),
                         QJsonDocument(QJsonObject{{"auth_code", googleCode}, {"code_verifier", "verifier-one"}}).toJson(), {});
         },
         401},
        {"the code exchange with it",
         [&] {
             return post(QStringLiteral("/auth/v1/token?grant_type=pkce"),
                         {{"auth_code", googleCode}, {"code_verifier", "verifier-one"}});
         },
         200},

        // E-mailed codes: five wrong tries void a code; a new code voids the older ones.
        {"sign-up of codes@",
         [&] {
             const Answer a = post(QStringLiteral("/auth/v1/signup"),
                                   {{"email", "codes@example.org"}, {"password", kDevBackendPassword}});
             code1 = backend.lastCode(QStringLiteral("codes@example.org"));
             return a;
         },
         200},
        {"wrong code 1", [&] { return verify("codes@example.org", "signup", wrong(code1)); }, 403},
        {"wrong code 2", [&] { return verify("codes@example.org", "signup", wrong(code1)); }, 403},
        {"wrong code 3", [&] { return verify("codes@example.org", "signup", wrong(code1)); }, 403},
        {"wrong code 4", [&] { return verify("codes@example.org", "signup", wrong(code1)); }, 403},
        {"wrong code 5", [&] { return verify("codes@example.org", "signup", wrong(code1)); }, 403},
        {"the right code as the 6th try", [&] { return verify("codes@example.org", "signup", code1); }, 403},
        {"a resend",
         [&] {
             const Answer a = post(QStringLiteral("/auth/v1/resend"), {{"email", "codes@example.org"}, {"type", "signup"}});
             code1 = backend.lastCode(QStringLiteral("codes@example.org"));
             return a;
         },
         200},
        {"another resend",
         [&] {
             const Answer a = post(QStringLiteral("/auth/v1/resend"), {{"email", "codes@example.org"}, {"type", "signup"}});
             code2 = backend.lastCode(QStringLiteral("codes@example.org"));
             EXPECT_NE(code1, code2); // a one-in-a-million clash would make the next row pass for the wrong reason
             return a;
         },
         200},
        {"the code the newer one voided", [&] { return verify("codes@example.org", "signup", code1); }, 403},
        {"the newest code", [&] { return verify("codes@example.org", "signup", code2); }, 200},

        // Authenticator checks: five wrong tries end a challenge; ten in five minutes stop the factor.
        {"enrolment",
         [&] {
             const Answer a = bearer("POST", QStringLiteral("/auth/v1/factors"), pwSession["access_token"].toString(),
                                     {{"factor_type", "totp"}});
             factorID = a.object()["id"].toString();
             factorSecret = a.object()["totp"].toObject()["secret"].toString();
             return a;
         },
         200},
        {"a challenge",
         [&] {
             const Answer a = bearer("POST", QStringLiteral("/auth/v1/factors/%1/challenge").arg(factorID),
                                     pwSession["access_token"].toString());
             challengeID = a.object()["id"].toString();
             return a;
         },
         200},
    };
    auto factorTry = [&](bool right) {
        return bearer("POST", QStringLiteral("/auth/v1/factors/%1/verify").arg(factorID), pwSession["access_token"].toString(),
                      {{"challenge_id", challengeID}, {"code", right ? totpNow(factorSecret) : wrong(totpNow(factorSecret))}});
    };
    QList<Row> more;
    for (int i = 1; i <= 5; ++i)
        more.append({"a wrong authenticator code", [&] { return factorTry(false); }, 422});
    more.append({"the right authenticator code as the 6th try", [&] { return factorTry(true); }, 422});
    more.append({"a new challenge",
                 [&] {
                     const Answer a = bearer("POST", QStringLiteral("/auth/v1/factors/%1/challenge").arg(factorID),
                                             pwSession["access_token"].toString());
                     challengeID = a.object()["id"].toString();
                     return a;
                 },
                 200});
    for (int i = 1; i <= 5; ++i)
        more.append({"another wrong authenticator code", [&] { return factorTry(false); }, 422});
    more.append({"any code after ten wrong ones", [&] { return factorTry(true); }, 429});

    // Password sign-in.
    more.append({"an unconfirmed account's right password",
                 [&] {
                     EXPECT_EQ(post(QStringLiteral("/auth/v1/signup"),
                                    {{"email", "pending@example.org"}, {"password", kDevBackendPassword}})
                                   .status,
                               200);
                     const Answer a = password("pending@example.org", kDevBackendPassword);
                     EXPECT_FALSE(a.object().contains("access_token"));
                     return a;
                 },
                 400});
    more.append({"a sign-up made before the owner's",
                 [&] {
                     return post(QStringLiteral("/auth/v1/signup"),
                                 {{"email", "victim@example.org"}, {"password", "Attacker-Chose-This-1"}});
                 },
                 200});
    more.append({"the owner's sign-up and code",
                 [&] {
                     EXPECT_EQ(post(QStringLiteral("/auth/v1/signup"),
                                    {{"email", "victim@example.org"}, {"password", kDevBackendPassword}})
                                   .status,
                               200);
                     return verify("victim@example.org", "signup", backend.lastCode(QStringLiteral("victim@example.org")));
                 },
                 200});
    more.append({"the earlier sign-up's password", [&] { return password("victim@example.org", "Attacker-Chose-This-1"); }, 400});
    more.append({"the owner's password", [&] { return password("victim@example.org", kDevBackendPassword); }, 200});
    for (int i = 1; i <= 10; ++i)
        more.append({"a wrong password", [&] { return password("has.password@example.org", "not-the-password"); }, 400});
    more.append({"the right password after ten wrong ones",
                 [&] { return password("has.password@example.org", kDevBackendPassword); }, 429});
    more.append({"another address is not held up", [&] { return password("victim@example.org", kDevBackendPassword); }, 200});

    // Refresh tokens are used once; a used one coming back ends the session.
    more.append(
        {"a refresh",
         [&] {
             refresh1 = password("victim@example.org", kDevBackendPassword).object()["refresh_token"].toString();
             const Answer a = post(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), {{"refresh_token", refresh1}});
             refresh2 = a.object()["refresh_token"].toString();
             access2 = a.object()["access_token"].toString();
             return a;
         },
         200});
    more.append({"the used token again",
                 [&] {
                     return post(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), {{"refresh_token", refresh1}});
                 },
                 400});
    more.append({"the newer token of that session",
                 [&] {
                     return post(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), {{"refresh_token", refresh2}});
                 },
                 400});
    more.append(
        {"the newer access token of that session", [&] { return bearer("GET", QStringLiteral("/auth/v1/user"), access2); }, 401});

    // Feedback ratings run from 1 to 5; bodies stop at 64 KiB.
    const QString access = pwSession["access_token"].toString();
    more.append({"rating 0",
                 [&] {
                     return bearer("POST", QStringLiteral("/rest/v1/feedback"), access, {{"rating", 0}, {"message", "x"}});
                 },
                 400});
    more.append({"rating 6",
                 [&] {
                     return bearer("POST", QStringLiteral("/rest/v1/feedback"), access, {{"rating", 6}, {"message", "x"}});
                 },
                 400});
    more.append({"rating 2.5",
                 [&] {
                     return bearer("POST", QStringLiteral("/rest/v1/feedback"), access, {{"rating", 2.5}, {"message", "x"}});
                 },
                 400});
    more.append({"rating 5",
                 [&] {
                     return bearer("POST", QStringLiteral("/rest/v1/feedback"), access, {{"rating", 5}, {"message", "x"}});
                 },
                 201});
    more.append({"a body of 64 KiB and one byte",
                 [&] {
                     QJsonObject o{{"rating", 3}, {"message", QString()}};
                     const int overhead = int(QJsonDocument(o).toJson().size());
                     o["message"] = QString(64 * 1024 + 1 - overhead, QLatin1Char('a'));
                     EXPECT_EQ(QJsonDocument(o).toJson().size(), 64 * 1024 + 1);
                     return bearer("POST", QStringLiteral("/rest/v1/feedback"), access, o);
                 },
                 413});
    more.append({"a body of exactly 64 KiB",
                 [&] {
                     QJsonObject o{{"rating", 3}, {"message", QString()}};
                     const int overhead = int(QJsonDocument(o).toJson().size());
                     o["message"] = QString(64 * 1024 - overhead, QLatin1Char('a'));
                     return bearer("POST", QStringLiteral("/rest/v1/feedback"), access, o);
                 },
                 201});

    int index = 0;
    for (const Row &row : rows + more) {
        SCOPED_TRACE(QStringLiteral("row %1: %2").arg(index++).arg(QString::fromUtf8(row.name)).toStdString());
        const Answer a = row.request();
        EXPECT_EQ(a.status, row.status) << a.body.toStdString();
    }
}

// A body that is only announced is refused when its head arrives: the server never waits for,
// nor keeps, the gigabyte it was promised. The connection still serves one request after another.
TEST_F(DevBackendRefusals, BodiesAreBoundedAtTheSocket)
{
    auto exchange = [&](const QByteArray &bytes) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(base.port()));
        EXPECT_TRUE(socket.waitForConnected(5000));
        socket.write(bytes);
        QByteArray answer;
        // The server closes after a refusal; after two plain answers the test stops reading.
        while (socket.waitForReadyRead(5000)) {
            answer += socket.readAll();
            if (answer.count("HTTP/1.1 ") >= 2)
                break;
        }
        return answer;
    };
    const QByteArray announced = exchange("POST /rest/v1/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: k\r\n"
                                          "Content-Length: 1000000000\r\n\r\n");
    EXPECT_TRUE(announced.startsWith("HTTP/1.1 413 ")) << announced.toStdString();
    const QByteArray chunked = exchange(
        "POST /rest/v1/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
    EXPECT_TRUE(chunked.startsWith("HTTP/1.1 411 ")) << chunked.toStdString();
    const QByteArray head = exchange("GET /range/ABCDE HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Fill: " + QByteArray(20000, 'a') +
                                     "\r\n\r\n");
    EXPECT_TRUE(head.startsWith("HTTP/1.1 431 ")) << head.left(200).toStdString();
    // Two requests on one connection, the first with a body: both are answered.
    const QByteArray body = "{}";
    const QByteArray two = exchange("POST /auth/v1/signup HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n" + body +
                                    "GET /range/ABCDE HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(two.count("HTTP/1.1 "), 2) << two.toStdString();
    EXPECT_TRUE(two.startsWith("HTTP/1.1 401 ")) << two.toStdString();
}

// Asking about an unknown address costs what asking about a known one does, so the time taken
// does not tell which addresses have accounts.
TEST_F(DevBackendRefusals, UnknownAndKnownAddressesTakeTheSameWork)
{
    account(QStringLiteral("known@example.org"));
    auto median = [&](const std::function<QString(int)> &address) {
        QList<qint64> times;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            EXPECT_EQ(password(address(i), QStringLiteral("not-the-password")).status, 400);
            times.append(t.nsecsElapsed());
        }
        std::sort(times.begin(), times.end());
        return double(times.at(2));
    };
    const double known = median([](int) { return QStringLiteral("known@example.org"); });
    const double unknown = median([](int i) { return QStringLiteral("nobody%1@example.org").arg(i); });
    EXPECT_LT(known / unknown, 3.0) << "known " << known / 1e6 << " ms, unknown " << unknown / 1e6 << " ms";
    EXPECT_LT(unknown / known, 3.0) << "known " << known / 1e6 << " ms, unknown " << unknown / 1e6 << " ms";
}

// The breached-password check, pointed at the local backend as scripts/run-app does, finds the
// common passwords and the ones given to the backend, and only those.
TEST_F(DevBackendRefusals, TheRangeInterfaceAnswersTheBreachCheck)
{
    qputenv("SARVEL_PWNED_URL", base.toString(QUrl::StripTrailingSlash).toUtf8());
    auto breached = [&](const QString &pw) {
        std::optional<bool> answer;
        Waiter w;
        QObject context;
        PasswordPolicy::isBreached(pw, &context, [&](std::optional<bool> b) {
            answer = b;
            w.fire();
        });
        EXPECT_TRUE(w.wait());
        return answer;
    };
    EXPECT_EQ(breached(QStringLiteral("password123")), std::optional<bool>(true));
    EXPECT_EQ(breached(QStringLiteral("Lantern-Pebble-Violin-58")), std::optional<bool>(true));
    EXPECT_EQ(breached(kDevBackendPassword), std::optional<bool>(false));
    qunsetenv("SARVEL_PWNED_URL");

    // The decoys it pads with count 0, as the real service's do.
    const QByteArray digest = QCryptographicHash::hash("password123", QCryptographicHash::Sha1).toHex().toUpper();
    const Answer padded = send("GET", QStringLiteral("/range/") + QString::fromLatin1(digest.left(5)), {},
                               {{"Add-Padding", "true"}});
    EXPECT_EQ(padded.status, 200);
    EXPECT_TRUE(padded.body.contains(digest.mid(5) + ":1"));
    EXPECT_GE(padded.body.count(":0"), 10);
    EXPECT_EQ(send("GET", QStringLiteral("/range/XYZ12"), {}, {}).status, 400);
}

#endif
