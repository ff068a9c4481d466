// The local backend is the default that scripts/run-app starts, so it is still a server on this
// computer: these are its refusals, asked of the real process over loopback.

#include "AuthFixture.h"

#include "DevBackend.h"

#include "account/PasswordPolicy.h"
#include "account/SignInFlows.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#ifdef SARVEL_DEVBACKEND

namespace {

using Answer = DevBackendAnswer;

// Gives a code that is sure to differ from the given one: one more, modulo a million, padded to
// six digits. "123456" becomes "123457", "000042" becomes "000043", and "999999" wraps to "000000"
// instead of growing to seven digits.
QString wrong(const QString &code)
{
    return QStringLiteral("%1").arg((code.toInt() + 1) % 1000000, 6, 10, QLatin1Char('0'));
}

} // namespace

// Runs each test against a backend process of its own, started in SetUp and stopped in TearDown.
// Requests whose framing does not matter go through send() and the helpers built on it; where the
// exact bytes, the Host line or many connections at once matter, exchange() and statusesOf() write
// to plain sockets. Both roads take the address from `base`, so a test that starts another backend
// has to read `base` again before it asks anything. Codes are read from what the backend mailed,
// through backend.lastCode().
class DevBackendRefusals : public SarvelTest
{
protected:
    // Order matters here: the address is read from the environment only after start has succeeded.
    // A failed start ends SetUp at the assertion, with the reason in the message.
    void SetUp() override
    {
        SarvelTest::SetUp();
        QString why;
        // The interval of 0 lets one address be mailed several codes in a row, which the table of
        // rows does all the time. The breached password is looked up again in
        // TheRangeInterfaceAnswersTheBreachCheck, and the administrator's address is the one the
        // Google rows must refuse.
        ASSERT_TRUE(backend.start(QStringLiteral("refusals-secret"),
                                  {QStringLiteral("--code-interval"), QStringLiteral("0"), QStringLiteral("--breached-password"),
                                   QStringLiteral("Lantern-Pebble-Violin-58"), QStringLiteral("--admin"),
                                   QStringLiteral("boss@example.org")},
                                  &why))
            << why.toStdString();
        base = QUrl(QString::fromUtf8(qgetenv("SARVEL_BACKEND_URL")));
    }
    // Undoes SetUp in reverse. KeepsItsFilesPrivate has stopped this backend already when it gets
    // here, so stop() is also called on a backend that is not running.
    void TearDown() override
    {
        backend.stop();
        SarvelTest::TearDown();
    }

    // Sends one request and waits for its whole answer. The default header list carries the
    // publishable key; a list given by the caller replaces it entirely, so passing {} is how a
    // test asks without the key.
    Answer send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {},
                QList<std::pair<QByteArray, QByteArray>> headers = {{"apikey", DevBackend::publishableKey.toUtf8()}})
    {
        QNetworkRequest request(base.resolved(QUrl(pathAndQuery)));
        // Redirects are left alone so that the 302 itself and its Location reach the test. The row
        // for the mailed code reads the sign-in code out of that Location.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // The given headers come after the JSON content type, so a Content-Type among them
        // replaces it, which googleForm relies on to send form fields.
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply *reply = net.sendCustomRequest(request, method, body);
        Waiter w;
        QObject::connect(reply, &QNetworkReply::finished, [&] { w.fire(); });
        // A request that is not answered in time fails the check here but does not end the test:
        // the status is then 0, as it is when no connection could be made, and the caller's own
        // comparison fails too.
        EXPECT_TRUE(w.wait(20000));
        // Deletion waits for the event loop, so the reply can still be read on the next line.
        reply->deleteLater();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), reply->rawHeader("Location")};
    }
    Answer post(const QString &path, const QJsonObject &o) { return send("POST", path, QJsonDocument(o).toJson()); }
    // A request in the name of a signed-in user: the publishable key and the access token
    // together. An empty object means no body at all, not "{}", which suits the GETs and the
    // challenge request.
    Answer bearer(const QByteArray &method, const QString &path, const QString &access, const QJsonObject &o = {})
    {
        return send(method, path, o.isEmpty() ? QByteArray() : QJsonDocument(o).toJson(),
                    {{"apikey", DevBackend::publishableKey.toUtf8()}, {"Authorization", "Bearer " + access.toUtf8()}});
    }
    Answer password(const QString &email, const QString &pw)
    {
        return post(QStringLiteral("/auth/v1/token?grant_type=password"), {{"email", email}, {"password", pw}});
    }
    // A code checked as the application checks it: with the id of its sign-up when it has one.
    Answer verify(const QString &email, const QString &type, const QString &code, const QString &signUpID = QString())
    {
        QJsonObject body{{"email", email}, {"type", type}, {"token", code}};
        // Without an id the field is left out instead of being sent empty. The rows that name no
        // sign-up depend on this.
        if (!signUpID.isEmpty())
            body.insert("signup_id", signUpID);
        return post(QStringLiteral("/auth/v1/verify"), body);
    }
    // A sign-up; `signUpID` gets the id its reply names.
    Answer signUp(const QString &email, const QString &pw, QString *signUpID = nullptr)
    {
        const Answer a = post(QStringLiteral("/auth/v1/signup"), {{"email", email}, {"password", pw}});
        // When the sign-up is refused or its reply names no id, the caller's string becomes empty,
        // replacing whatever an earlier sign-up left in it.
        if (signUpID)
            *signUpID = a.object()["signup_id"].toString();
        return a;
    }
    // A confirmed account with `pw`; returns its first session.
    QJsonObject account(const QString &email, const QString &pw = kDevBackendPassword)
    {
        QString signUpID;
        EXPECT_EQ(signUp(email, pw, &signUpID).status, 200);
        // The newest "signup" code for the address is the one this sign-up was just mailed. The
        // checks here do not stop the caller: if a step fails, the returned object has no
        // access_token and the requests made with it fail in turn.
        const Answer a = verify(email, QStringLiteral("signup"), backend.lastCode(email, QStringLiteral("signup")), signUpID);
        EXPECT_EQ(a.status, 200);
        return a.object();
    }
    // Builds the address a browser would open to start the Google sign-in. The challenge binds the
    // page to one verifier, which has to be shown again when the resulting code is exchanged for a
    // session.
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
        // Loads the page anew on each call, so a row that calls this gets a token made for its own
        // challenge at that moment. If the page carries no token the result is empty, and the form
        // is then posted with an empty one.
        const Answer page = send("GET", QStringLiteral("/auth/v1/authorize?") + authorizeURL(challenge).query(QUrl::FullyEncoded));
        return QRegularExpression(QStringLiteral("name=\"form_token\" value=\"([^\"]*)\""))
            .match(QString::fromUtf8(page.body))
            .captured(1);
    }
    // Posts a form of the page as a browser would, without the publishable key. `origin` has three
    // cases: "own" stands for the backend's own address, empty leaves the Origin header out, and
    // other text is sent as it is.
    Answer googleForm(const QString &path, const QByteArray &fields, const QByteArray &origin, const QByteArray &method)
    {
        QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", "application/x-www-form-urlencoded"}};
        if (origin == "own")
            headers.append({"Origin", base.toString(QUrl::StripTrailingSlash).toLatin1()});
        else if (!origin.isEmpty())
            headers.append({"Origin", origin});
        // With a method other than POST the fields are dropped, so the GET row asks for the bare
        // path with no form at all.
        return send(method, path, method == "POST" ? fields : QByteArray(), headers);
    }
    // The page's first form: the address.
    Answer completeGoogle(const QString &email, const QString &challenge, const QString &token, const QByteArray &origin = "own",
                          const QByteArray &method = "POST")
    {
        // The values are percent-encoded because a "&", "+" or "=" in an address or token would
        // otherwise be read as part of the form's own syntax; the "@" of an address travels as
        // "%40".
        return googleForm(QStringLiteral("/auth/v1/authorize/complete"),
                          "code_challenge=" + QUrl::toPercentEncoding(challenge) +
                              "&form_token=" + QUrl::toPercentEncoding(token) + "&email=" + QUrl::toPercentEncoding(email),
                          origin, method);
    }
    // The page's second form: the code it mailed to that address.
    Answer confirmGoogle(const QString &challenge, const QString &token, const QString &code, const QByteArray &origin = "own")
    {
        return googleForm(QStringLiteral("/auth/v1/authorize/confirm"),
                          "code_challenge=" + QUrl::toPercentEncoding(challenge) +
                              "&form_token=" + QUrl::toPercentEncoding(token) + "&code=" + QUrl::toPercentEncoding(code),
                          origin, "POST");
    }
    // Reads the value of a named input from a page's HTML. It needs `name` to be followed directly
    // by `value`, and gives an empty string when the page has no such field.
    static QString field(const Answer &page, const QString &name)
    {
        return QRegularExpression(QStringLiteral("name=\"%1\" value=\"([^\"]*)\"").arg(name))
            .match(QString::fromUtf8(page.body))
            .captured(1);
    }
    // Every session the backend holds, made `seconds` earlier than it was.
    void ageSessions(int seconds)
    {
        {
            // The connection and its query live in this inner block so that both are gone before
            // removeDatabase below; Qt requires that no object still uses a connection when it is
            // removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("age"));
            db.setDatabaseName(QDir(backend.dataPath()).filePath(QStringLiteral("devbackend.sqlite")));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // Changes the running backend's own database, and all its sessions at once. With 3600,
            // a session made a moment ago looks an hour old. In the table this also ages the first
            // account's session, which later rows still use to change a profile and send feedback.
            ASSERT_TRUE(q.exec(QStringLiteral("update sessions set created = created - %1").arg(seconds)))
                << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("age"));
    }
    // Bytes sent as they are on a new connection; what came back until the server closed it or
    // had answered `answers` times.
    QByteArray exchange(const QByteArray &bytes, int answers = 2)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(base.port()));
        EXPECT_TRUE(socket.waitForConnected(5000));
        socket.write(bytes);
        QByteArray answer;
        // Ends in one of three ways: enough status lines have come, the server has closed the
        // connection, or nothing has come for five seconds. With the default of two, a refusal
        // that is answered once returns when the server closes or goes quiet.
        while (socket.waitForReadyRead(5000)) {
            answer += socket.readAll();
            // Answers are counted by their status lines, so the last one may be returned before
            // its body is complete. The callers look at how an answer starts and at how many there
            // are.
            if (answer.count("HTTP/1.1 ") >= answers)
                break;
        }
        return answer;
    }
    QByteArray ownHost() const { return "127.0.0.1:" + QByteArray::number(base.port()); }

    // A password sign-in as bytes on the wire.
    QByteArray signInRequest(const QString &email, const QString &pw) const
    {
        // The length is taken from the encoded bytes. It has to be exact, because
        // WaitingHashingIsBounded joins many of these requests on one connection, where the length
        // alone tells the server where the next begins.
        const QByteArray body = QJsonDocument(QJsonObject{{"email", email}, {"password", pw}}).toJson(QJsonDocument::Compact);
        return "POST /auth/v1/token?grant_type=password HTTP/1.1\r\nHost: " + ownHost() +
            "\r\napikey: " + DevBackend::publishableKey.toUtf8() +
            "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    // Sends each of `first` on a connection of its own, all at once, then each of `then` the
    // same way once all of `first` have been written; returns the status of each first answer
    // on every connection, in that order (0 where none came within a minute).
    QList<int> statusesOf(const QList<QByteArray> &first, const QList<QByteArray> &then = {})
    {
        const QList<QByteArray> all = first + then;
        QList<int> statuses(all.size(), 0);
        std::vector<std::unique_ptr<QTcpSocket>> sockets(all.size());
        int answered = 0;
        int written = 0;
        Waiter done;
        // Held in a std::function so that the body can call it again: the handler of the last
        // written request of `first` opens the connections of `then`.
        std::function<void(int)> open = [&](int i) {
            sockets[size_t(i)] = std::make_unique<QTcpSocket>();
            QTcpSocket *s = sockets[size_t(i)].get();
            // Kept per connection because a status line may arrive in pieces; the pieces are
            // gathered here until a line end is seen.
            auto answer = std::make_shared<QByteArray>();
            auto sent = std::make_shared<bool>(false);
            QObject::connect(s, &QTcpSocket::connected, s, [s, &all, i] { s->write(all[i]); });
            // bytesWritten can fire several times for one request, so `sent` makes each connection
            // count once, and only when nothing is left to write. Connections of `then` are not
            // counted, or `written` would pass the number it is compared with.
            QObject::connect(s, &QTcpSocket::bytesWritten, s, [&, s, i, sent] {
                if (*sent || s->bytesToWrite() > 0 || i >= first.size())
                    return;
                *sent = true;
                // The last request of `first` to leave opens all of `then`. Written means handed
                // to the system, not yet read or answered by the server, so the first requests can
                // still be waiting when the others arrive.
                if (++written == first.size())
                    for (int j = int(first.size()); j < all.size(); ++j)
                        open(j);
            });
            auto finish = [&, s, i](int status) {
                // Drops all handlers of this socket, so that neither the rest of the answer nor
                // the closing of the connection can count it a second time and fire `done` too
                // early.
                s->disconnect(); // counted once
                statuses[i] = status;
                if (++answered == all.size())
                    done.fire();
            };
            QObject::connect(s, &QTcpSocket::readyRead, s, [s, answer, finish] {
                *answer += s->readAll();
                // The status follows the nine characters of "HTTP/1.1 ", so characters 9 to 11 of
                // "HTTP/1.1 429 ..." give 429.
                if (answer->contains("\r\n"))
                    finish(answer->mid(9, 3).toInt());
            });
            // A connection closed before its status line was complete counts as answered with 0,
            // so one dropped request does not hold up the others until the time-out.
            QObject::connect(s, &QTcpSocket::disconnected, s, [finish] { finish(0); });
            s->connectToHost(QHostAddress::LocalHost, quint16(base.port()));
        };
        for (int i = 0; i < first.size(); ++i)
            open(i);
        // With nothing in `first`, no write would ever open `then`, so its connections are opened
        // directly.
        if (first.isEmpty())
            for (int j = 0; j < then.size(); ++j)
                open(j);
        // After a time-out the connections still waiting keep the 0 their statuses began with, and
        // the list is returned all the same.
        EXPECT_TRUE(done.wait(60000)) << answered << " of " << all.size() << " answered";
        return statuses;
    }

    DevBackend backend{QStringLiteral(SARVEL_DEVBACKEND)};
    QNetworkAccessManager net;
    // The address of the backend being asked, with its port. It is not updated by itself: tests
    // that start another backend read it from the environment again.
    QUrl base;
};

// Each row is one request made after the rows before it, and the status it must get.
TEST_F(DevBackendRefusals, RefusesWhatTheRealServiceWouldRefuse)
{
    // One long story told in rows: accounts, codes and tokens made by one row are used by later
    // ones, so moving, adding or removing a row can change what the rows after it see. Limits
    // count across rows as well, such as the ten wrong passwords for this first account.
    const QJsonObject pwSession = account(QStringLiteral("has.password@example.org"));
    // The challenge belongs to the verifier "verifier-one", which the two code exchange rows send.
    // A change to one needs the same change in the other.
    const QString challenge = SignInFlows::codeChallenge(QStringLiteral("verifier-one"));
    // Filled by the rows as they run and read by later rows. The lambdas hold references to them
    // and run only in the loop at the end, so nothing here has a value while the lists are being
    // built.
    QString token, usedToken, codeToken, googleCode, code1, code2, factorID, factorSecret, challengeID, refresh1, refresh2, access2;
    QString ownerCode, laterCode, changerAccess, ownerID, laterID, profileOwner, codesID;

    struct Row
    {
        const char *name;
        // Called once, when its turn comes. Codes and page tokens are therefore fetched at that
        // moment, not when the row is written down.
        std::function<Answer()> request;
        int status;
    };
    QList<Row> rows{
        // The Google stand-in: never a skeleton key, and it proves the mailbox as Google's page would.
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
        {"an administrator's address that has no account",
         [&] {
             // Beyond the refusal, no code may be mailed to the address: with a mailed code the
             // page could go on to make an administrator's account.
             const Answer a = completeGoogle("boss@example.org", challenge, formToken(challenge));
             EXPECT_TRUE(backend.lastCode(QStringLiteral("boss@example.org")).isEmpty());
             return a;
         },
         403},
        {"a new address by itself: the page asks for the code it mailed",
         [&] {
             // The token is kept because a later row posts it a second time, when it must be
             // refused: a page token serves once.
             usedToken = formToken(challenge);
             const Answer a = completeGoogle("new.google@example.org", challenge, usedToken);
             // An address alone must not lead back to the app. No Location means no sign-in code
             // was handed out, and the answer is the second form, whose own token is kept for the
             // code rows.
             EXPECT_TRUE(a.location.isEmpty()) << a.location.toStdString();
             EXPECT_TRUE(a.body.contains("name=\"code\"")) << a.body.toStdString();
             EXPECT_FALSE(backend.lastCode(QStringLiteral("new.google@example.org"), QStringLiteral("google")).isEmpty());
             codeToken = field(a, QStringLiteral("form_token"));
             return a;
         },
         200},
        {"no account before the code: a sign-in code for the address",
         [&] {
             // Asks from the outside whether an account exists yet. The refusal shows that the
             // page creates none until the mailed code has been entered.
             return post(QStringLiteral("/auth/v1/otp"), {{"email", "new.google@example.org"}});
         },
         422},
        {"the same token again", [&] { return completeGoogle("new.google@example.org", challenge, usedToken); }, 403},
        {"the code with the address form's token",
         [&] {
             // The code is right and the token is freshly made, but for the first form. Each step
             // of the page takes only the token of that step.
             return confirmGoogle(challenge, formToken(challenge),
                                  backend.lastCode(QStringLiteral("new.google@example.org"), QStringLiteral("google")));
         },
         403},
        {"the code from another origin",
         [&] {
             return confirmGoogle(challenge, codeToken,
                                  backend.lastCode(QStringLiteral("new.google@example.org"), QStringLiteral("google")),
                                  "http://evil.example");
         },
         403},
    };
    // Five wrong codes end the page's code, as they end every e-mailed code.
    auto googleTry = [&](bool right) {
        // Each try is sent with the token from the page that answered the try before, as a person
        // retyping a code would do. `right` picks between the code that was mailed and one next to
        // it.
        const QString mailed = backend.lastCode(QStringLiteral("new.google@example.org"), QStringLiteral("google"));
        const Answer a = confirmGoogle(challenge, codeToken, right ? mailed : wrong(mailed));
        codeToken = field(a, QStringLiteral("form_token"));
        EXPECT_TRUE(a.location.isEmpty()) << a.location.toStdString();
        return a;
    };
    for (int i = 1; i <= 5; ++i)
        rows.append({"a wrong code on the page", [&] { return googleTry(false); }, 403});
    // The right code proves that the limit is what refuses: after five wrong tries it gets the
    // same 403 as a wrong one.
    rows.append({"the right code as the 6th try", [&] { return googleTry(true); }, 403});
    rows += QList<Row>{
        {"the address again, for a new code",
         [&] {
             // Starts over with a fresh page token, which mails a new code with its own count of
             // tries. The token for the code form has to be taken from this answer, since the old
             // one belonged to the ended attempt.
             const Answer a = completeGoogle("new.google@example.org", challenge, formToken(challenge));
             codeToken = field(a, QStringLiteral("form_token"));
             return a;
         },
         200},
        {"the mailed code",
         [&] {
             const Answer a = confirmGoogle(challenge, codeToken,
                                            backend.lastCode(QStringLiteral("new.google@example.org"), QStringLiteral("google")));
             // The code for the exchange is taken from the redirect's query and kept for the next
             // two rows.
             googleCode = QUrlQuery(QUrl::fromEncoded(a.location)).queryItemValue(QStringLiteral("code"));
             EXPECT_TRUE(a.location.startsWith("sarvel://auth-callback?code=")) << a.location.toStdString();
             return a;
         },
         302},
        {"the code exchange without the publishable key",
         [&] {
             // The empty header list leaves out the publishable key. Being refused must not use up
             // the code, because the next row exchanges the same one and expects 200.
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
        {"the account the page made, by its address alone",
         [&] {
             // The account exists now, yet the address alone still gives only the code form (200
             // and no Location) and not the redirect that would sign in.
             const Answer a = completeGoogle("new.google@example.org", challenge, formToken(challenge));
             EXPECT_TRUE(a.location.isEmpty()) << a.location.toStdString();
             return a;
         },
         200},

        // E-mailed codes: five wrong tries void a code; a new code voids the older ones.
        {"sign-up of codes@",
         [&] {
             // Both the id and the code are kept: the tries that follow name their sign-up, so it
             // is the code itself that is counted against.
             const Answer a = signUp(QStringLiteral("codes@example.org"), kDevBackendPassword, &codesID);
             code1 = backend.lastCode(QStringLiteral("codes@example.org"));
             return a;
         },
         200},
        {"wrong code 1", [&] { return verify("codes@example.org", "signup", wrong(code1), codesID); }, 403},
        {"wrong code 2", [&] { return verify("codes@example.org", "signup", wrong(code1), codesID); }, 403},
        {"wrong code 3", [&] { return verify("codes@example.org", "signup", wrong(code1), codesID); }, 403},
        {"wrong code 4", [&] { return verify("codes@example.org", "signup", wrong(code1), codesID); }, 403},
        {"wrong code 5", [&] { return verify("codes@example.org", "signup", wrong(code1), codesID); }, 403},
        {"the right code as the 6th try", [&] { return verify("codes@example.org", "signup", code1, codesID); }, 403},
        {"a resend naming no sign-up",
         [&] {
             return post(QStringLiteral("/auth/v1/resend"), {{"email", "codes@example.org"}, {"type", "signup"}});
         },
         400},
        {"a resend",
         [&] {
             // The resend names the same sign-up, so the code voided by the five wrong tries is
             // replaced and the sign-up can still be finished.
             const Answer a = post(QStringLiteral("/auth/v1/resend"),
                                   {{"email", "codes@example.org"}, {"type", "signup"}, {"signup_id", codesID}});
             code1 = backend.lastCode(QStringLiteral("codes@example.org"));
             return a;
         },
         200},
        {"another resend",
         [&] {
             const Answer a = post(QStringLiteral("/auth/v1/resend"),
                                   {{"email", "codes@example.org"}, {"type", "signup"}, {"signup_id", codesID}});
             code2 = backend.lastCode(QStringLiteral("codes@example.org"));
             EXPECT_NE(code1, code2); // a one-in-a-million clash would make the next row pass for the wrong reason
             return a;
         },
         200},
        {"the code the newer one voided", [&] { return verify("codes@example.org", "signup", code1, codesID); }, 403},
        {"the newest code without its sign-up", [&] { return verify("codes@example.org", "signup", code2); }, 403},
        {"the newest code", [&] { return verify("codes@example.org", "signup", code2, codesID); }, 200},

        // Authenticator checks: five wrong tries end a challenge; ten in five minutes stop the factor.
        {"enrolment",
         [&] {
             // The factor is added to the first account's session, which is used for all the
             // authenticator rows. The secret from this reply is what totpNow later computes codes
             // from.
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
    // Computes the code when the try is made, as authenticator codes change with time. A wrong try
    // sends the neighbour of the code that is right at that moment.
    auto factorTry = [&](bool right) {
        return bearer("POST", QStringLiteral("/auth/v1/factors/%1/verify").arg(factorID), pwSession["access_token"].toString(),
                      {{"challenge_id", challengeID}, {"code", right ? totpNow(factorSecret) : wrong(totpNow(factorSecret))}});
    };
    QList<Row> more;
    for (int i = 1; i <= 5; ++i)
        more.append({"a wrong authenticator code", [&] { return factorTry(false); }, 422});
    // The right code is refused because its challenge has ended, with the same 422 a wrong code
    // gets. The factor itself is not stopped yet, so the next row can open a new challenge.
    more.append({"the right authenticator code as the 6th try", [&] { return factorTry(true); }, 422});
    // A new challenge brings five new tries but does not clear the factor's own count: the five
    // wrong codes before it and the five after it make the ten that stop the factor.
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
    // Even a right code now gets 429 instead of 422, which tells the stopped factor apart from an
    // ended challenge.
    more.append({"any code after ten wrong ones", [&] { return factorTry(true); }, 429});

    // Password sign-in.
    more.append({"an unconfirmed account's right password",
                 [&] {
                     // The sign-up is made but its code is never entered. The right password must
                     // then give neither a session nor a success.
                     EXPECT_EQ(signUp(QStringLiteral("pending@example.org"), kDevBackendPassword).status, 200);
                     const Answer a = password("pending@example.org", kDevBackendPassword);
                     EXPECT_FALSE(a.object().contains("access_token"));
                     return a;
                 },
                 400});
    more.append({"a sign-up made before the owner's",
                 [&] {
                     // Someone else signs the address up first with a password of their own
                     // choice, and never sees the code. The rows after it check that the owner's
                     // code confirms the owner's password and not this one.
                     return post(QStringLiteral("/auth/v1/signup"),
                                 {{"email", "victim@example.org"}, {"password", "Attacker-Chose-This-1"}});
                 },
                 200});
    more.append({"the owner's sign-up, named by its reply",
                 [&] {
                     // The id from this reply is what ties the mailed code to the owner's
                     // password, as two sign-ups of one address are now open.
                     const Answer a = signUp(QStringLiteral("victim@example.org"), kDevBackendPassword, &ownerID);
                     ownerCode = backend.lastCode(QStringLiteral("victim@example.org"));
                     EXPECT_FALSE(ownerID.isEmpty()) << a.body.toStdString();
                     return a;
                 },
                 200});
    more.append({"the owner's code named with no sign-up", [&] { return verify("victim@example.org", "signup", ownerCode); }, 403});
    more.append(
        {"the owner's code with its sign-up", [&] { return verify("victim@example.org", "signup", ownerCode, ownerID); }, 200});
    // Confirming the address must not bring the earlier password along; only the password of the
    // confirmed sign-up opens the account.
    more.append({"the earlier sign-up's password", [&] { return password("victim@example.org", "Attacker-Chose-This-1"); }, 400});
    more.append({"the owner's password", [&] { return password("victim@example.org", kDevBackendPassword); }, 200});
    // The other order: the owner signs up first, someone else a minute later with another
    // password. Each code confirms the password of the sign-up it was mailed for.
    more.append({"the owner's sign-up, first",
                 [&] {
                     // Reuses ownerID and ownerCode. The rows for the victim address have finished
                     // by then, as the rows run in order.
                     const Answer a = signUp(QStringLiteral("first@example.org"), kDevBackendPassword, &ownerID);
                     ownerCode = backend.lastCode(QStringLiteral("first@example.org"));
                     return a;
                 },
                 200});
    more.append({"a later sign-up with another password",
                 [&] {
                     const Answer a = signUp(QStringLiteral("first@example.org"), "Attacker-Chose-This-2", &laterID);
                     laterCode = backend.lastCode(QStringLiteral("first@example.org"));
                     // The codes and the ids have to differ, or the rows below could not tell
                     // whether the backend keeps the two sign-ups apart.
                     EXPECT_NE(ownerCode, laterCode);
                     EXPECT_NE(ownerID, laterID);
                     return a;
                 },
                 200});
    more.append({"a resend naming no sign-up, which cannot tell whose password it would confirm",
                 [&] {
                     return post(QStringLiteral("/auth/v1/resend"), {{"email", "first@example.org"}, {"type", "signup"}});
                 },
                 400});
    more.append({"a resend naming a sign-up there is not",
                 [&] {
                     return post(QStringLiteral("/auth/v1/resend"),
                                 {{"email", "first@example.org"}, {"type", "signup"}, {"signup_id", "no-such-sign-up"}});
                 },
                 400});
    more.append({"a resend naming the owner's sign-up",
                 [&] {
                     // Only the owner's code is renewed; laterCode stays as it was. From here on
                     // ownerCode holds the resent code, and the first one is not tried again.
                     const Answer a = post(QStringLiteral("/auth/v1/resend"),
                                           {{"email", "first@example.org"}, {"type", "signup"}, {"signup_id", ownerID}});
                     const QString resent = backend.lastCode(QStringLiteral("first@example.org"));
                     EXPECT_NE(resent, ownerCode);
                     ownerCode = resent;
                     return a;
                 },
                 200});
    // The newest code but one in the mailbox is the other sign-up's: entered in the owner's
    // flow, it confirms nothing.
    more.append({"the later sign-up's code, in the owner's flow",
                 [&] { return verify("first@example.org", "signup", laterCode, ownerID); }, 403});
    // Also shows that entering the other sign-up's code in this flow, one row earlier, did not
    // spoil the owner's own.
    more.append({"the owner's own code", [&] { return verify("first@example.org", "signup", ownerCode, ownerID); }, 200});
    // Once the address is confirmed, the other open sign-up is dead: its own code with its own id
    // must not replace the password.
    more.append(
        {"the later sign-up's code after it", [&] { return verify("first@example.org", "signup", laterCode, laterID); }, 403});
    more.append({"the later sign-up's password", [&] { return password("first@example.org", "Attacker-Chose-This-2"); }, 400});
    more.append({"the owner's password", [&] { return password("first@example.org", kDevBackendPassword); }, 200});

    // A password change needs the e-mailed reauthentication code, or a sign-in made moments ago.
    more.append(
        {"a password change an hour after signing in, without the code",
         [&] {
             // The sessions are aged after the account is made, so the sign-in behind
             // changerAccess looks an hour old and no longer counts as made moments ago.
             changerAccess = account(QStringLiteral("changer@example.org"))["access_token"].toString();
             ageSessions(3600);
             return bearer("PUT", QStringLiteral("/auth/v1/user"), changerAccess, {{"password", "Chosen-By-Someone-Else-3"}});
         },
         400});
    more.append({"the same with a wrong code",
                 [&] {
                     // Asks for the code by mail, then sends one next to it. Without the first
                     // call there would be no mailed code to be wrong about.
                     EXPECT_EQ(bearer("GET", QStringLiteral("/auth/v1/reauthenticate"), changerAccess).status, 200);
                     const QString mailed = backend.lastCode(QStringLiteral("changer@example.org"),
                                                             QStringLiteral("reauthentication"));
                     return bearer("PUT", QStringLiteral("/auth/v1/user"), changerAccess,
                                   {{"password", "Chosen-By-Someone-Else-3"}, {"nonce", wrong(mailed)}});
                 },
                 400});
    // Proves that the two refused changes stored nothing. It also opens a new session, but the
    // next row goes on with the old token, so it is still the mailed code that decides there.
    more.append({"the old password still signs in", [&] { return password("changer@example.org", kDevBackendPassword); }, 200});
    more.append({"the same with the mailed code",
                 [&] {
                     // Reads the same mail again, not a new one: a single wrong try must leave the
                     // code good.
                     const QString mailed = backend.lastCode(QStringLiteral("changer@example.org"),
                                                             QStringLiteral("reauthentication"));
                     return bearer("PUT", QStringLiteral("/auth/v1/user"), changerAccess,
                                   {{"password", "Chosen-By-The-Owner-4"}, {"nonce", mailed}});
                 },
                 200});
    more.append(
        {"a password change right after a sign-in, without the code",
         [&] {
             // The sign-in with the password just set gives a new session, and its age alone
             // allows the change, with no code. It also shows that the previous row's new password
             // took effect.
             const QString fresh = password("changer@example.org", "Chosen-By-The-Owner-4").object()["access_token"].toString();
             return bearer("PUT", QStringLiteral("/auth/v1/user"), fresh, {{"password", "Chosen-By-The-Owner-5"}});
         },
         200});
    // Ten wrong passwords for one address reach the limit, each still answered 400. Sessions
    // already open are not touched: later rows go on using this account's access token.
    for (int i = 1; i <= 10; ++i)
        more.append({"a wrong password", [&] { return password("has.password@example.org", "not-the-password"); }, 400});
    // 429 rather than 200 or 400: the address is held up before the password can matter.
    more.append({"the right password after ten wrong ones",
                 [&] { return password("has.password@example.org", kDevBackendPassword); }, 429});
    more.append({"another address is not held up", [&] { return password("victim@example.org", kDevBackendPassword); }, 200});

    // Refresh tokens are used once; a used one coming back ends the session.
    more.append(
        {"a refresh",
         [&] {
             // Signs in for a session of its own and refreshes it once. refresh1 is now used,
             // while refresh2 and access2 are its live successors, and all three are tried in the
             // next rows.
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
    // The newer token was never used, yet it is refused, because the return of the used one ended
    // the whole session and not just that token.
    more.append({"the newer token of that session",
                 [&] {
                     return post(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), {{"refresh_token", refresh2}});
                 },
                 400});
    more.append(
        {"the newer access token of that session", [&] { return bearer("GET", QStringLiteral("/auth/v1/user"), access2); }, 401});

    // Feedback ratings run from 1 to 5; bodies stop at 64 KiB.
    const QString access = pwSession["access_token"].toString();
    // A change that reaches no row stored nothing and is not a success.
    more.append(
        {"a profile change of another account's row",
         [&] {
             // The token belongs to the first account while the filter names another account's
             // row. The request is well formed, so the answer must come from the change reaching
             // no row.
             profileOwner = account(QStringLiteral("profile.owner@example.org"))["user"].toObject()["id"].toString();
             return bearer("PATCH", QStringLiteral("/rest/v1/profiles?id=eq.") + profileOwner, access, {{"birth_month", 4}});
         },
         404});
    more.append({"a profile change of one's own row",
                 [&] {
                     const QString own = pwSession["user"].toObject()["id"].toString();
                     return bearer("PATCH", QStringLiteral("/rest/v1/profiles?id=eq.") + own, access,
                                   {{"birth_month", 4}, {"birth_year", 2008}});
                 },
                 204});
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
    // A fraction inside the range is refused as well, so checking the bounds alone is not enough.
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
                     // Fills the body to an exact size. The object is measured with an empty
                     // message, and each "a" then adds one byte, so the total is overhead + (65537
                     // - overhead) = 65537. bearer() writes the object in the same format, so the
                     // same number of bytes is sent.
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
                     // The same sum without the extra byte gives 65536, the largest body that is
                     // taken. Together with the row before, it pins the limit to the byte.
                     o["message"] = QString(64 * 1024 - overhead, QLatin1Char('a'));
                     return bearer("POST", QStringLiteral("/rest/v1/feedback"), access, o);
                 },
                 201});

    int index = 0;
    // Runs the rows strictly in order and carries on after a failure. As later rows use what
    // earlier ones stored, the first failing row in the output is the one to look at.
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
    const QByteArray host = "Host: " + ownHost() + "\r\n";
    // Only the head is sent. The key is not a valid one either, so the 413 shows that the
    // announced size is judged before the key is.
    const QByteArray announced = exchange("POST /rest/v1/feedback HTTP/1.1\r\n" + host +
                                          "apikey: k\r\n"
                                          "Content-Length: 1000000000\r\n\r\n");
    EXPECT_TRUE(announced.startsWith("HTTP/1.1 413 ")) << announced.toStdString();
    // A chunked body does not tell its size in advance, so it is refused with 411 (length
    // required) even though this one holds just five bytes.
    const QByteArray chunked = exchange("POST /rest/v1/feedback HTTP/1.1\r\n" + host +
                                        "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
    EXPECT_TRUE(chunked.startsWith("HTTP/1.1 411 ")) << chunked.toStdString();
    // The request is a good one but for a filler header of 20,000 bytes, which takes the head over
    // its own limit.
    const QByteArray head = exchange("GET /range/ABCDE HTTP/1.1\r\n" + host + "X-Fill: " + QByteArray(20000, 'a') + "\r\n\r\n");
    EXPECT_TRUE(head.startsWith("HTTP/1.1 431 ")) << head.left(200).toStdString();
    // Two requests on one connection, the first with a body: both are answered.
    const QByteArray body = "{}";
    // The first request lacks the key and gets 401, but its two body bytes must still be taken off
    // the connection. If they were left, the second request would begin with "{}GET" and could not
    // be understood.
    const QByteArray two = exchange("POST /auth/v1/signup HTTP/1.1\r\n" + host + "Content-Length: 2\r\n\r\n" + body +
                                    "GET /range/ABCDE HTTP/1.1\r\n" + host + "\r\n");
    EXPECT_EQ(two.count("HTTP/1.1 "), 2) << two.toStdString();
    EXPECT_TRUE(two.startsWith("HTTP/1.1 401 ")) << two.toStdString();
}

// A web page whose address was made to point at this computer (DNS rebinding) names its own
// host: the backend answers only requests that name it by its loopback name and port.
TEST_F(DevBackendRefusals, AnswersOnlyToItsOwnName)
{
    const QByteArray port = QByteArray::number(base.port());
    // Name and port both have to match, in upper or lower case. A second Host line is refused even
    // when the first is right, and so is a request with none; a right name with no port, or with
    // the port one higher, is refused too.
    const QList<std::pair<QByteArray, int>> cases{
        {"Host: 127.0.0.1:" + port, 200},
        {"Host: localhost:" + port, 200},
        {"Host: LOCALHOST:" + port, 200},
        {"Host: [::1]:" + port, 200},
        {"Host: rebound.example:" + port, 421},
        {"Host: rebound.example", 421},
        {"Host: 127.0.0.1", 421},
        {"Host: 127.0.0.1:" + QByteArray::number(base.port() + 1), 421},
        {"Host: 127.0.0.1:" + port + "\r\nHost: rebound.example", 421},
        {"X-No-Host: 1", 421},
    };
    for (const auto &[header, status] : cases) {
        SCOPED_TRACE(header.toStdString());
        const QByteArray answer = exchange("GET /range/ABCDE HTTP/1.1\r\n" + header + "\r\n\r\n", 1);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' ')) << answer.left(200).toStdString();
    }
    // The stand-in pages, too.
    const QByteArray page = exchange("GET /turnstile/v0/api.js HTTP/1.1\r\nHost: rebound.example:" + port + "\r\n\r\n", 1);
    EXPECT_TRUE(page.startsWith("HTTP/1.1 421 ")) << page.left(200).toStdString();

    // The server's parser also ends a line at a bare LF: a head written so is refused whole,
    // whatever Host it names, and never reaches the server unframed.
    const QList<QByteArray> bareLineFeeds{
        "GET /range/ABCDE HTTP/1.1\nHost: rebound.example:" + port + "\n\n",
        "GET /range/ABCDE HTTP/1.1\nHost: 127.0.0.1:" + port + "\n\n",
        "GET /range/ABCDE HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nX-Other: 1\nHost: rebound.example\r\n\r\n",
        "GET /range/ABCDE HTTP/1.1\r\nHost: rebound.example:" + port + "\n\r\n",
    };
    for (const QByteArray &head : bareLineFeeds) {
        // Makes the line ends visible in the failure message, since the cases differ in little
        // else.
        SCOPED_TRACE(QByteArray(head).replace("\n", "\\n").replace("\r", "\\r").toStdString());
        const QByteArray answer = exchange(head, 1);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 400 ")) << answer.left(200).toStdString();
        // One refusal for the whole text: a second answer would mean that what followed the bare
        // LF had been taken as another request.
        EXPECT_EQ(answer.count("HTTP/1.1 "), 1) << answer.toStdString();
    }
}

// Codes, password hashes and authenticator secrets are the backend's alone: its folder is
// private to its user, and so is every file in it, a folder it finds open included.
TEST_F(DevBackendRefusals, KeepsItsFilesPrivate)
{
    // The fixture's backend is not needed here: the test starts its own on two folders, and `base`
    // is pointed at each of them in turn.
    backend.stop();
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    // Two cases: "fresh" does not exist, so the backend has to create it, while "open" exists with
    // wide permissions and an old outbox, both of which the backend has to narrow.
    const QString fresh = parent.filePath(QStringLiteral("fresh"));
    const QString open = parent.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    // Qt writes permissions as hex digits for owner, user, group and others, so 0x7755 is what
    // chmod calls 755: others may list and enter the folder. The 0x6644 below is likewise 644, a
    // file that others may read.
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::Permissions(0x7755)));
    QFile old(QDir(open).filePath(QStringLiteral("outbox.jsonl")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("{\"to\":\"old@example.org\",\"type\":\"signup\",\"code\":\"123456\"}\n");
    old.close();
    ASSERT_TRUE(old.setPermissions(QFileDevice::Permissions(0x6644)));

    for (const QString &folder : {fresh, open}) {
        SCOPED_TRACE(folder.toStdString());
        DevBackend other{QStringLiteral(SARVEL_DEVBACKEND)};
        QString why;
        ASSERT_TRUE(other.start(QStringLiteral("files-secret"), {QStringLiteral("--data"), folder}, &why)) << why.toStdString();
        // The new backend has its own address; without this line the sign-up below would go to the
        // one that was stopped.
        base = QUrl(QString::fromUtf8(qgetenv("SARVEL_BACKEND_URL")));
        // Every file it writes: the database, its journal while it writes, the outbox.
        EXPECT_EQ(post(QStringLiteral("/auth/v1/signup"), {{"email", "private@example.org"}, {"password", kDevBackendPassword}}).status,
                  200);
        const QFileInfo info(folder);
        // The mask drops the owner digit and keeps user, group and others. 0x0700 leaves the
        // folder to its user alone, and the files below are held to 0x0600, read and write for the
        // user and nothing for the rest.
        EXPECT_EQ(int(info.permissions() & 0x0777), 0x0700) << std::oct << int(info.permissions() & 0x0777);
        // Hidden and system entries are listed too, so a file with an unusual name cannot escape
        // the check.
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        EXPECT_GE(files.size(), 2);
        for (const QFileInfo &file : files) {
            SCOPED_TRACE(file.fileName().toStdString());
            EXPECT_EQ(int(file.permissions() & 0x0777), 0x0600);
        }
        // Stopped before the next round starts another backend on the other folder.
        other.stop();
    }
}

// A process on this computer that holds more idle connections than the backend may open
// descriptors (here 1,024) does not stop it answering others, and a connection that has not sent
// its request within a few seconds is closed.
TEST_F(DevBackendRefusals, StaysUpWhileIdleConnectionsAreHeld)
{
    // More than the 1,024 descriptors the backend is given below, so it cannot hold all of these
    // connections open at once.
    constexpr int kHeld = 1100;
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The hard limit cannot be raised here, so a machine that allows too few descriptors skips the
    // test instead of failing it. The 200 extra leave room for what else the process has open.
    if (limit.rlim_max < rlim_t(kHeld + 200))
        GTEST_SKIP() << "this process may not open " << kHeld + 200 << " descriptors";
    const rlimit before = limit;
    // Raises the soft limit to 4096 or to the hard limit, whichever is lower, and never lowers it:
    // a soft 1024 with a hard 2000 becomes 2000. The guard below puts the old limit back however
    // the test ends.
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 4096));
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    auto restoreLimit = qScopeGuard([&] { setrlimit(RLIMIT_NOFILE, &before); });

    backend.stop();
    // Set while no backend is running, so that the process started next begins with it.
    backend.setDescriptorLimit(1024);
    QString why;
    ASSERT_TRUE(backend.start(QStringLiteral("held-secret"), {}, &why)) << why.toStdString();
    base = QUrl(QString::fromUtf8(qgetenv("SARVEL_BACKEND_URL")));

    // Idle connections, opened a few at a time; each batch is waited for until the server has
    // taken it in (a server that stopped taking them in is given 20 s in all).
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(base.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QList<int> held;
    // Declared after restoreLimit and so run before it: the held connections are closed first,
    // then the limit goes back down.
    auto closeHeld = qScopeGuard([&] {
        for (int fd : std::as_const(held))
            ::close(fd);
    });
    QElapsedTimer waited;
    waited.start();
    while (held.size() < kHeld) {
        QList<pollfd> batch;
        for (int i = 0; i < 40 && held.size() < kHeld; ++i) {
            // Non-blocking, so connect returns at once and a server that has stopped accepting
            // cannot hang the test; the outcome is picked up by poll.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ASSERT_GE(fd, 0) << strerror(errno);
            held.append(fd);
            ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
            batch.append({fd, POLLOUT, 0});
        }
        // Waits until no connection of the batch is pending. The 20 s are shared by all batches:
        // once they are spent, the remaining connections are still opened but no longer waited
        // for.
        for (int left = batch.size(); left > 0 && waited.elapsed() < 20000;) {
            const int ready = ::poll(batch.data(), nfds_t(batch.size()), 100);
            if (ready < 0)
                break;
            left = 0;
            for (pollfd &p : batch) {
                // A connection that has reported something, connected or failed, is no longer
                // asked about, and only those with events left keep the loop going.
                if (p.revents)
                    p.events = 0;
                left += p.events ? 1 : 0;
            }
        }
    }

    QElapsedTimer answered;
    answered.start();
    // A manager of its own has no open connection to reuse, so the request has to be accepted as a
    // new one beside the idle ones.
    QNetworkAccessManager fresh;
    QNetworkRequest request(base.resolved(QUrl(QStringLiteral("/range/ABCDE"))));
    // If no answer comes within 2 s the reply is aborted and still finishes, with status 0. The
    // longer wait below therefore only bounds the test.
    request.setTransferTimeout(2000);
    QNetworkReply *reply = fresh.get(request);
    Waiter w;
    QObject::connect(reply, &QNetworkReply::finished, [&] { w.fire(); });
    ASSERT_TRUE(w.wait(30000));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << reply->errorString().toStdString();
    EXPECT_LT(answered.elapsed(), 2000);
    reply->deleteLater();

    // The newest idle connection is closed by the server once its few seconds have passed.
    pollfd newest{held.last(), POLLIN, 0};
    char byte = 0;
    QElapsedTimer closing;
    closing.start();
    bool closed = false;
    while (!closed && closing.elapsed() < 15000) {
        // recv gives 0 when the server closed in good order and -1 after a reset, and both count
        // as closed. A byte of an answer sent before closing gives 1, and the loop goes on. poll
        // is asked first because recv on this non-blocking socket would otherwise also give -1
        // when there is merely nothing to read.
        if (::poll(&newest, 1, 200) > 0)
            closed = ::recv(newest.fd, &byte, 1, 0) <= 0;
    }
    EXPECT_TRUE(closed) << "an idle connection was kept for 15 s";
}

// Password hashing takes a noticeable moment; twenty sign-ins at once are hashed beside the
// serving thread, so the first answers come well before the last and other requests are
// answered meanwhile.
TEST_F(DevBackendRefusals, SignInsDoNotWaitForEachOther)
{
    QStringList emails;
    QString access;
    // Four accounts share the twenty sign-ins, five each. `access` ends up as the token of the
    // last one and serves the request that needs no hashing.
    for (int i = 0; i < 4; ++i) {
        emails << QStringLiteral("burst%1@example.org").arg(i);
        access = account(emails.last())["access_token"].toString();
    }
    std::vector<std::unique_ptr<QNetworkAccessManager>> clients;
    QList<qint64> finished;
    int ok = 0;
    Waiter all;
    QElapsedTimer clock;
    clock.start();
    auto ask = [&](const QNetworkRequest &request, const QByteArray &method, const QByteArray &body,
                   const std::function<void(QNetworkReply *)> &done) {
        // One manager for each request, because a single one opens only a few connections to a
        // host at a time and would queue the rest on this side. They are kept in the list until
        // the end, as a manager takes its replies with it when it is destroyed.
        clients.push_back(std::make_unique<QNetworkAccessManager>());
        QNetworkReply *reply = clients.back()->sendCustomRequest(request, method, body);
        QObject::connect(reply, &QNetworkReply::finished, [reply, done] {
            done(reply);
            reply->deleteLater();
        });
    };
    auto requestFor = [&](const QString &path) {
        QNetworkRequest request(base.resolved(QUrl(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("apikey", DevBackend::publishableKey.toUtf8());
        return request;
    };
    for (int i = 0; i < 20; ++i) {
        const QByteArray body =
            QJsonDocument(QJsonObject{{"email", emails[i % emails.size()]}, {"password", kDevBackendPassword}}).toJson();
        ask(requestFor(QStringLiteral("/auth/v1/token?grant_type=password")), "POST", body, [&](QNetworkReply *reply) {
            finished.append(clock.elapsed());
            ok += reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 ? 1 : 0;
            if (finished.size() == 20)
                all.fire();
        });
    }
    qint64 other = -1;
    QNetworkRequest user = requestFor(QStringLiteral("/auth/v1/user"));
    user.setRawHeader("Authorization", "Bearer " + access.toUtf8());
    // Sent 20 ms after the sign-ins so that it arrives while their passwords are being hashed.
    QTimer::singleShot(20, [&] {
        const qint64 sent = clock.elapsed();
        // `sent` is copied because it is gone when the answer arrives; `other` belongs to the test
        // and outlives the wait.
        ask(user, "GET", {}, [&, sent](QNetworkReply *reply) {
            EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            other = clock.elapsed() - sent;
        });
    });
    ASSERT_TRUE(all.wait(60000));
    EXPECT_EQ(ok, 20);
    std::sort(finished.begin(), finished.end());
    // If the answers were all held back to the end, the first and last times would be nearly
    // equal. A first at 100 ms and a last at 500 ms pass, as 200 is less than 500.
    EXPECT_LT(finished.first() * 2, finished.last()) << "first " << finished.first() << " ms, last " << finished.last() << " ms";
    // `other` starts at -1, so this fails if the request had no answer by the time the twentieth
    // sign-in was done.
    EXPECT_GE(other, 0);
    EXPECT_LT(other * 2, finished.last()) << "a request without hashing took " << other << " ms of " << finished.last();
}

// A flood of wrong passwords on other connections shares the hashing with a student's sign-in:
// the student's right password, sent while a hundred wrong ones are in flight, is answered 200,
// and every request is answered: checked, or (on a machine too slow to check them all in time)
// told at once that too many wait.
TEST_F(DevBackendRefusals, ARightPasswordIsAnsweredDuringAFloodOfWrongOnes)
{
    account(QStringLiteral("student@example.org"));
    constexpr int kFlood = 100;
    QList<QByteArray> flood;
    // A different address for each request, so the limit on wrong passwords for one address is
    // never reached and a 429 here can only come from too much waiting work.
    for (int i = 0; i < kFlood; ++i)
        flood.append(signInRequest(QStringLiteral("nobody%1@example.org").arg(i), QStringLiteral("not-the-password")));
    // The student's request is opened only when all hundred wrong ones have been written. It is
    // the last of the statuses, since those of the second list follow those of the first.
    const QList<int> statuses = statusesOf(flood, {signInRequest(QStringLiteral("student@example.org"), kDevBackendPassword)});
    EXPECT_EQ(statuses.last(), 200);
    // The two counts must add up to the whole flood. A dropped or unanswered request would show as
    // 0 and leave the sum short.
    EXPECT_EQ(statuses.count(400) + statuses.count(429), kFlood);
}

// The hashing that may wait is bounded per connection: requests pipelined on one connection past
// its share are told 429 at once, every request is answered, and other connections are served.
TEST_F(DevBackendRefusals, WaitingHashingIsBounded)
{
    constexpr int kPipelined = 40;
    QByteArray pipelined;
    for (int i = 0; i < kPipelined; ++i)
        pipelined += signInRequest(QStringLiteral("nobody%1@example.org").arg(i), QStringLiteral("not-the-password"));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(base.port()));
    ASSERT_TRUE(socket.waitForConnected(5000));
    // All forty requests go out in one write without waiting for an answer, so they pile up on
    // this one connection.
    socket.write(pipelined);
    // Asked while the forty are being worked on. The 400 expected below means that its password
    // was really checked, not turned away with 429 for work waiting on the other connection.
    const QList<int> other = statusesOf(
        {signInRequest(QStringLiteral("elsewhere@example.org"), QStringLiteral("not-the-password"))});
    // What came while the other connection was served waits in the socket already.
    QByteArray answers = socket.readAll();
    // Stops when all forty answers have begun, or after 20 s without news, so a missing answer
    // shows in the count below and does not hang the test.
    while (answers.count("HTTP/1.1 ") < kPipelined && socket.waitForReadyRead(20000))
        answers += socket.readAll();
    EXPECT_EQ(answers.count("HTTP/1.1 "), kPipelined);
    EXPECT_GE(answers.count("HTTP/1.1 429 "), 1);
    EXPECT_EQ(answers.count("HTTP/1.1 429 ") + answers.count("HTTP/1.1 400 "), kPipelined);
    EXPECT_EQ(other, QList<int>{400});
}

// Asking about an unknown address costs what asking about a known one does, so the time taken
// does not tell which addresses have accounts.
TEST_F(DevBackendRefusals, UnknownAndKnownAddressesTakeTheSameWork)
{
    account(QStringLiteral("known@example.org"));
    // Known and unknown take turns, so a busy moment of the machine falls on both alike.
    QList<qint64> knownTimes, unknownTimes;
    auto timed = [&](const QString &address, QList<qint64> &times) {
        QElapsedTimer t;
        t.start();
        // Both kinds of address must also get the same status. The known one is asked seven times
        // in all, which stays under the ten wrong passwords that would turn its answer into a
        // quick 429.
        EXPECT_EQ(password(address, QStringLiteral("not-the-password")).status, 400);
        times.append(t.nsecsElapsed());
    };
    for (int i = 0; i < 7; ++i) {
        timed(QStringLiteral("known@example.org"), knownTimes);
        timed(QStringLiteral("nobody%1@example.org").arg(i), unknownTimes);
    }
    // Works on a copy and takes the middle value, the fourth of seven, so a single slow or fast
    // round does not decide the result.
    auto median = [](QList<qint64> times) {
        std::sort(times.begin(), times.end());
        return double(times.at(times.size() / 2));
    };
    const double known = median(knownTimes);
    const double unknown = median(unknownTimes);
    // Compared in both directions, so neither kind may take three times as long as the other.
    // Medians of 60 and 25 ms pass at 2.4; an unknown address refused in 1 ms without the hashing
    // would give 60.
    EXPECT_LT(known / unknown, 3.0) << "known " << known / 1e6 << " ms, unknown " << unknown / 1e6 << " ms";
    EXPECT_LT(unknown / known, 3.0) << "known " << known / 1e6 << " ms, unknown " << unknown / 1e6 << " ms";
}

// The breached-password check, pointed at the local backend as scripts/run-app does, finds the
// common passwords and the ones given to the backend, and only those.
TEST_F(DevBackendRefusals, TheRangeInterfaceAnswersTheBreachCheck)
{
    // Points the application's own check at the local backend. It is unset again further down so
    // that later tests in this process do not keep an address that has stopped answering.
    qputenv("SARVEL_PWNED_URL", base.toString(QUrl::StripTrailingSlash).toUtf8());
    auto breached = [&](const QString &pw) {
        // Starts empty and may stay so: no result at all equals neither true nor false, so a
        // failed lookup cannot pass for a password that was not found.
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
    // Asked with the padding header alone and without the publishable key, which this interface
    // does not need.
    const Answer padded = send("GET", QStringLiteral("/range/") + QString::fromLatin1(digest.left(5)), {},
                               {{"Add-Padding", "true"}});
    EXPECT_EQ(padded.status, 200);
    EXPECT_TRUE(padded.body.contains(digest.mid(5) + ":1"));
    EXPECT_GE(padded.body.count(":0"), 10);
    // X, Y and Z are not hex digits, so this is no prefix of a digest and is refused instead of
    // being answered with an empty or padded list.
    EXPECT_EQ(send("GET", QStringLiteral("/range/XYZ12"), {}, {}).status, 400);
}

#endif
