#pragma once

#include "FakeSecretStore.h"
#include "HttpTestServer.h"
#include "TestEnvironment.h"
#include "TestLane.h"

#include "StandInServices.h"
#include "account/KeychainStore.h"
#include "coursework/CanvasAPIManager.h"
#include "coursework/CourseworkReaders.h"
#include "foundation/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <optional>

// Runs the event loop until `start` hands its answer to the callback it is given.
template <class T> T await(const std::function<void(std::function<void(T)>)> &start, int timeoutMs = 10000)
{
    std::optional<T> result;
    QEventLoop loop;
    start([&](T value) {
        result = std::move(value);
        loop.quit();
    });
    if (!result) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!result)
        ADD_FAILURE() << "no answer in time";
    return result ? std::move(*result) : T{};
}

// Runs the event loop until `done` holds.
inline bool spinUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

// Points the Canvas and Google addresses at a loopback server for one test.
class EndpointOverride
{
public:
    EndpointOverride(const char *name, const QUrl &url) : m_name(name) { qputenv(m_name, url.toString().toUtf8()); }
    ~EndpointOverride() { qunsetenv(m_name); }

private:
    const char *m_name;
};

// Readers that answer when the test says so, recording what they were asked.
class FakeReaders : public CourseworkReaders
{
public:
    using Records = Outcome<QList<CanvasAssignment>>;

    struct Call
    {
        QString kind; // "canvas", "feed", "signIn", "access", "classroom"
        QString argument; // host|token, url, refresh token, access token
        std::function<void(Records)> answer;
        std::function<void(Outcome<GoogleClassroom::Tokens>)> answerSignIn;
        std::function<void(Outcome<QString>)> answerAccess;
    };

    void fetchCanvas(const CanvasRest::CanvasClient &client, QObject *, Done<QList<CanvasAssignment>> done) override
    {
        calls.append({"canvas", client.host + "|" + client.token, done, {}, {}});
    }
    void fetchFeed(const QUrl &url, QObject *, Done<QList<CanvasAssignment>> done) override
    {
        calls.append({"feed", url.toString(), done, {}, {}});
    }
    void classroomSignIn(QObject *, Done<GoogleClassroom::Tokens> done) override { calls.append({"signIn", {}, {}, done, {}}); }
    void cancelClassroomSignIn() override { ++cancels; }
    void classroomAccessToken(const QString &refreshToken, QObject *, Done<QString> done) override
    {
        if (autoAccess) {
            done(Outcome<QString>::success("access-" + refreshToken));
            return;
        }
        calls.append({"access", refreshToken, {}, {}, done});
    }
    void fetchClassroom(const QString &accessToken, QObject *, Done<QList<CanvasAssignment>> done) override
    {
        calls.append({"classroom", accessToken, done, {}, {}});
    }
    void revokeClassroom(const QString &refreshToken) override { revoked.append(refreshToken); }

    // Answers the oldest waiting call of that kind.
    Call take(const QString &kind)
    {
        for (int i = 0; i < calls.size(); ++i) {
            if (calls[i].kind == kind)
                return calls.takeAt(i);
        }
        ADD_FAILURE() << "no waiting " << kind.toStdString() << " call";
        return {};
    }
    bool waiting(const QString &kind) const
    {
        return std::any_of(calls.begin(), calls.end(), [&](const Call &c) { return c.kind == kind; });
    }

    QList<Call> calls;
    QStringList revoked;
    int cancels = 0;
    bool autoAccess = true;
};

inline CanvasAssignment assignment(const QString &id, std::optional<QDateTime> due = std::nullopt, const QString &title = {})
{
    CanvasAssignment a;
    a.id = id;
    a.title = title.isEmpty() ? id : title;
    a.dueDate = due;
    return a;
}

// The service over fake readers, an in-memory keyring and a clock that moves when told.
class ServiceFixture : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        clock.set(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
        service = std::make_unique<CanvasAPIManager>(
            CanvasAPIManager::Services{&readers, &clock, prefs(), keychain, *standInAccount()});
    }
    void TearDown() override
    {
        service.reset();
        EXPECT_TRUE(keychain.waitForIdle(5000));
        SarvelTest::TearDown();
    }

    QString secret(const QString &item) const
    {
        return secrets.items.value(qMakePair(CanvasAPIManager::keychainService, item + standInAccount()->suffix()));
    }
    bool hasSecret(const QString &item) const
    {
        return secrets.items.contains(qMakePair(CanvasAPIManager::keychainService, item + standInAccount()->suffix()));
    }
    void putSecret(const QString &item, const QString &value)
    {
        secrets.items.insert(qMakePair(CanvasAPIManager::keychainService, item + standInAccount()->suffix()), value);
    }
    // Waits until every queued keyring call has run.
    void settleKeyring()
    {
        bool done = false;
        keychain.readAsync("flush", "flush", service.get(), [&](const SecretStore::ReadResult &) { done = true; });
        spinUntil([&] { return done; });
    }

    FakeSecretStore secrets;
    RoutedSecretStore keyring{&secrets};
    TestLane keyringLane;
    KeychainStore keychain{&keyring, keyringLane};
    FakeReaders readers;
    ManualClock clock;
    std::unique_ptr<CanvasAPIManager> service;
};
