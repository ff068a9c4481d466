/*
 * Surrounds a real AuthManager with fakes, so an account test can script what the backend, the
 * keyring, the browser and the human check answer. SetUp starts a test HTTP server and points the
 * backend address at it, then make() builds the manager and wires it to an updater that counts.
 * Answers come on later turns of the event loop, so the helpers spin it through Waiter and drain
 * the keyring before its items are touched. Log lines are kept as written during a test, and
 * TearDown fails it if one contains a text listed in secretsUsed.
 */
#pragma once

#include "AppServices.h"
#include "FakeSecretStore.h"
#include "FakeWebAuthSession.h"
#include "HttpTestServer.h"
#include "TestEnvironment.h"
#include "TestLane.h"

#include "account/AuthManager.h"
#include "account/KeychainStore.h"
#include "account/TurnstileGate.h"
#include "foundation/Clock.h"
#include "foundation/LogRedaction.h"
#include "foundation/Preferences.h"
#include "platform/Worker.h"
#include "foundation/WebScheduler.h"
#include "network/Endpoints.h"
#include "settings/AppUpdater.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QJsonArray>
#include <QTimeZone>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

// Runs the event loop until `fire()` was called, or the limit passes.
class Waiter
{
public:
    void fire()
    {
        m_fired = true;
        m_loop.quit();
    }
    bool wait(int ms = 10000)
    {
        // quit() does nothing to a loop that isn't running, so a fire() that came before this call
        // would be lost and exec() would sit until the guard ran out.
        if (m_fired)
            return true;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        guard.start(ms);
        m_loop.exec();
        // Both fire() and the guard quit the loop; the flag tells an answer from a timeout.
        return m_fired;
    }

private:
    QEventLoop m_loop;
    // It is not set back, so a Waiter serves one wait and each operation needs a new one.
    bool m_fired = false;
};

// A human check that answers as told, without a page.
class ScriptedGate : public TurnstileGate
{
public:
    explicit ScriptedGate(const Preferences *prefs) : TurnstileGate(prefs) {}
    void token(std::function<void(Result)> done) override
    {
        ++calls;
        // Copied now and delivered on a later turn, so changing `result` after the call leaves the
        // answer under way as it was. A gate destroyed first drops the answer, since it is the
        // timer's context.
        const Result r = result;
        QTimer::singleShot(0, this, [done, r] { done(r); });
    }
    Result result; // no token: the check is off
    int calls = 0;
};

class CountingUpdater : public AppUpdater
{
public:
    explicit CountingUpdater(Preferences *prefs) : AppUpdater(Clock::system(), WebScheduler::system(), prefs, Worker::background()) {}
    void installIfOnSignInScreen() override { ++asked; }
    int asked = 0;
};

// Every line a test run writes to the log, as the process would write it.
struct LogCapture
{
    // Static because a message handler is a plain function with no object to hold the list. The
    // lists outlive a test, so SetUp empties them.
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    static QStringList &rawLines()
    {
        static QStringList l;
        return l;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &m) { lines().append(m); }
};

// Header and claims are base64url without padding, as in a real token, while the third part is a
// fixed text and not a computed signature. Different `aal` or `sessionID` values give different
// tokens, which is how a test tells which one was stored or sent.
inline QString jwt(const QString &aal, const QString &sessionID = QStringLiteral("s1"))
{
    auto part = [](const QJsonObject &o) {
        return QString::fromLatin1(
            QJsonDocument(o).toJson(QJsonDocument::Compact).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part({{"alg", "HS256"}, {"typ", "JWT"}}) + "." + part({{"sub", "user-1"}, {"aal", aal}, {"session_id", sessionID}}) +
        ".c2lnbmF0dXJlLXRleHQ";
}

inline QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A body that isn't a JSON object reads as an empty object, so a missing field shows up in the
// caller's comparison.
inline QJsonObject bodyOf(const HttpTestServer::Request &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

inline HttpTestServer::Reply userReply(const QString &id = "user-1", const QString &email = "ada@example.org",
                                       const QJsonArray &factors = {})
{
    return {200,
            json({{"id", id}, {"email", email}, {"factors", factors}, {"user_metadata", QJsonObject{{"full_name", "Ada L"}}}})};
}

class AuthTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        LogCapture::lines().clear();
        LogRedaction::setDownstream(&LogCapture::handler);
        m_previousHandler = qInstallMessageHandler([](QtMsgType t, const QMessageLogContext &c, const QString &m) {
            LogCapture::rawLines().append(m);
            LogCapture::handler(t, c, LogRedaction::redact(m));
        });
        LogCapture::rawLines().clear();
        ASSERT_TRUE(server.start());
        qputenv("SARVEL_BACKEND_URL", server.baseUrl().toString(QUrl::StripTrailingSlash).toUtf8());
        qputenv("SARVEL_PUBLISHABLE_KEY", "sb_publishable_0123456789abcdefghijklmnopqrstu");
        // Values left in the environment would change the flows. AuthFlowsTest sets the first one
        // again, after calling this SetUp.
        qunsetenv("SARVEL_PWNED_URL");
        qunsetenv("SARVEL_TURNSTILE_SITE_KEY");
    }

    void TearDown() override
    {
        // The manager goes while the server, the keyring and the log handler are still in place,
        // so lines it writes on its way out are searched too.
        auth.reset();
        for (const QString &secret : std::as_const(secretsUsed)) {
            for (const QString &line : LogCapture::rawLines())
                EXPECT_FALSE(line.contains(secret)) << "a secret reached the log: " << line.toStdString();
        }
        qInstallMessageHandler(m_previousHandler);
        LogRedaction::setDownstream(nullptr);
        EXPECT_TRUE(keychain.waitForIdle(5000));
        qunsetenv("SARVEL_BACKEND_URL");
        qunsetenv("SARVEL_PUBLISHABLE_KEY");
        SarvelTest::TearDown();
    }

    AuthManager *make()
    {
        // The new manager is built before the assignment destroys an old one; a test that restarts
        // calls auth.reset() first so that two never share the keyring.
        auth = std::make_unique<AuthManager>(AuthManager::Services{&clock, prefs(), &gate, &browser, keychain});
        // The updater hears of the signed-out phase through the application's own wiring.
        AppServices wiring;
        wiring.auth = auth.get();
        wiring.updater = &updater;
        wiring.wireAccount();
        return auth.get();
    }

    // Starts the service and waits until the keyring has answered its launch read.
    void startAndReadKeyring()
    {
        QSignalSpy read(auth.get(), &AuthManager::storedSessionRead);
        auth->start();
        ASSERT_TRUE(read.wait(5000));
    }

    // A session kept after a code step, signed in as user-1.
    void signedInSession(const QString &aal = QStringLiteral("aal1"))
    {
        // The last user is kept as id, address and factor id on three lines. The third is empty
        // here, meaning no authenticator, so the phase settles on SignedIn.
        storeSession(jwt(aal), QStringLiteral("refresh-1"), QStringLiteral("user-1\nada@example.org\n"));
        auth.reset();
        make();
        startAndReadKeyring();
        ASSERT_TRUE(auth->phase().is(AuthPhase::SignedIn));
        server.on("GET", "/auth/v1/user", userReply());
        ASSERT_TRUE(server.waitForRequests(1));
        Waiter w;
        QTimer::singleShot(30, [&w] { w.fire(); });
        w.wait();
        server.clearRequests();
    }

    // Stores a session as a previous run would have left it.
    void storeSession(const std::optional<QString> &access, const std::optional<QString> &refresh,
                      const std::optional<QString> &lastUser = std::nullopt)
    {
        // Calls still pending would otherwise run after these inserts and could overwrite or
        // remove them.
        settleKeyring();
        const QString svc = AuthManager::kSessionService;
        if (access)
            secrets.items.insert({svc, "accessToken"}, *access);
        if (refresh)
            secrets.items.insert({svc, "refreshToken"}, *refresh);
        if (lastUser)
            secrets.items.insert({svc, "lastUser"}, *lastUser);
        for (const auto &s : {access, refresh})
            if (s)
                secretsUsed.append(*s);
    }

    // Waits until every keyring call made so far has run on the keyring's worker.
    void settleKeyring()
    {
        Waiter w;
        QObject context;
        keychain.afterPending(&context, [&w] { w.fire(); });
        ASSERT_TRUE(w.wait()) << "the keyring's worker did not drain";
    }

    // The keyring's items once its pending calls have run.
    const QHash<QPair<QString, QString>, QString> &keyringItems()
    {
        settleKeyring();
        return secrets.items;
    }

    std::optional<QString> stored(const QString &account)
    {
        // A missing item gives nullopt, which differs from one stored as an empty text.
        settleKeyring();
        const auto key = qMakePair(AuthManager::kSessionService, account);
        if (!secrets.items.contains(key))
            return std::nullopt;
        return secrets.items.value(key);
    }

    QList<HttpTestServer::Request> requestsTo(const QByteArray &path) const
    {
        QList<HttpTestServer::Request> out;
        for (const auto &r : server.requests())
            if (r.path == path)
                out.append(r);
        return out;
    }

    // Runs `op` with a completion and waits for it.
    template <typename Op> void await(Op op)
    {
        Waiter w;
        // The completion accepts and drops whatever arguments it gets, so one helper fits
        // callbacks with and without a result.
        op([&w](auto...) { w.fire(); });
        ASSERT_TRUE(w.wait());
    }

    bool awaitBool(const std::function<void(AuthManager::BoolDone)> &op)
    {
        Waiter w;
        bool result = false;
        op([&](bool ok) {
            result = ok;
            w.fire();
        });
        // If no answer comes, the test is marked failed and the result reads as false.
        EXPECT_TRUE(w.wait());
        return result;
    }

    FakeSecretStore secrets;
    RoutedSecretStore keyring{&secrets};
    TestLane keyringLane;
    KeychainStore keychain{&keyring, keyringLane};
    CountingUpdater updater{prefs()};
    ScriptedGate gate{prefs()};
    FakeWebAuthSession browser;
    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc())};
    HttpTestServer server;
    // Declared after the services it points to, so it is destroyed before them.
    std::unique_ptr<AuthManager> auth;
    QStringList secretsUsed;

private:
    QtMessageHandler m_previousHandler = nullptr;
};
