#pragma once

#include "FakeSecretStore.h"
#include "HttpTestServer.h"
#include "TestLane.h"

#include "StandInServices.h"
#include "account/AgeGate.h"
#include "account/KeychainStore.h"
#include "ai/AITaskFormatter.h"
#include "foundation/WebScheduler.h"
#include "foundation/Preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>

// What an AI request meets in a test: loopback fakes of the three providers, an in-memory
// keyring, an adult account in scope and a stepped scheduler. Fixtures mix it in beside their
// own base and call start() and stop() around each test.
class AILoopback
{
protected:
    void start(Clock *clock)
    {
        standInAccount()->setUserID(QStringLiteral("acct-1"));
        gate = std::make_unique<AgeGate>(clock, Preferences::standard(), standInAccount(), nullptr);
        gate->save(4, 1990);
        ASSERT_TRUE(server.start());
        for (const char *name : {"ANTHROPIC", "OPENAI", "GEMINI"})
            qputenv(QByteArray("SARVEL_") + name + "_URL", server.baseUrl().toString().toUtf8());
    }

    void stop()
    {
        gate.reset();
        EXPECT_TRUE(keychain.waitForIdle(5000));
        keyring.target = &secrets;
        standInAccount()->setUserID(std::nullopt);
        for (const char *name : {"ANTHROPIC", "OPENAI", "GEMINI"})
            qunsetenv(QByteArray("SARVEL_") + name + "_URL");
    }

    // Under the key's item of the account in scope when no other is named.
    void storeKey(const QString &key) { storeKey(key, AIKeyStore(nullptr, keychain, standInAccount()).account()); }
    void storeKey(const QString &key, const QString &account)
    {
        secrets.items.insert(qMakePair(AITaskFormatter::keyService(), account), key);
    }

    // Runs the event loop until `done` holds; false when it did not within `ms`.
    static bool waitUntil(const std::function<bool()> &done, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        return done();
    }

    // Waits until the next stepped timer is due `seconds` from now (a retry, a hedge).
    bool waitForTimerIn(double seconds)
    {
        return waitUntil([&] {
            const auto due = scheduler.nextDue();
            return due && qAbs(*due - scheduler.now() - seconds) < 1e-6;
        });
    }

    static HttpTestServer::Reply json(int status, const QByteArray &body, bool held = false)
    {
        HttpTestServer::Reply r;
        r.status = status;
        r.body = body;
        r.held = held;
        return r;
    }

    static QJsonObject bodyOf(const HttpTestServer::Request &r) { return QJsonDocument::fromJson(r.body).object(); }

    FakeSecretStore secrets;
    RoutedSecretStore keyring{&secrets};
    TestLane keyringLane;
    KeychainStore keychain{&keyring, keyringLane};
    ManualWebScheduler scheduler;
    std::unique_ptr<AgeGate> gate;
    HttpTestServer server;
};
