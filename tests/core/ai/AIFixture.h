#pragma once

#include "FakeSecretStore.h"
#include "HttpTestServer.h"
#include "TestEnvironment.h"

#include "account/AccountScope.h"
#include "ai/AITaskFormatter.h"
#include "foundation/Clock.h"
#include "foundation/WebScheduler.h"
#include "signin/AgeGate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <ctime>
#include <memory>

// An AI client against loopback fakes of the three providers: stepped time, an in-memory
// keyring, an adult account in scope, en_US in a time zone with daylight saving.
class AIFixture : public SarvelTest
{
protected:
    using FE = AITaskFormatter::FormatterError;
    using Provider = AITaskFormatter::Provider;

    void SetUp() override
    {
        SarvelTest::SetUp();
        m_oldTZ = qgetenv("TZ");
        qputenv("TZ", "America/New_York");
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SecretStore::setShared(&secrets);
        AccountScope::setUserID(QStringLiteral("acct-1"));
        clock.set(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        gate = std::make_unique<AgeGate>(nullptr, &clock);
        AgeGate::setShared(gate.get());
        gate->save(4, 1990);
        ASSERT_TRUE(server.start());
        for (const char *name : {"ANTHROPIC", "OPENAI", "GEMINI"})
            qputenv(QByteArray("SARVEL_") + name + "_URL", server.baseUrl().toString().toUtf8());
        ai = std::make_unique<AITaskFormatter>(nullptr, &clock, &scheduler);
    }

    void TearDown() override
    {
        ai.reset();
        AgeGate::setShared(nullptr);
        gate.reset();
        SecretStore::setShared(nullptr);
        AccountScope::setUserID(std::nullopt);
        for (const char *name : {"ANTHROPIC", "OPENAI", "GEMINI"})
            qunsetenv(QByteArray("SARVEL_") + name + "_URL");
        if (m_oldTZ.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldTZ);
        tzset();
        QLocale::setDefault(QLocale::c());
        SarvelTest::TearDown();
    }

    void storeKey(const QString &key, const QString &account = AITaskFormatter::keyAccount())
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

    // Starts a text request and waits for its answer.
    AITaskFormatter::TextResult await(const std::function<AIRequest(std::function<void(const AITaskFormatter::TextResult &)>)> &start)
    {
        std::optional<AITaskFormatter::TextResult> result;
        m_keep = start([&result](const AITaskFormatter::TextResult &r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(AITaskFormatter::TextResult(FE::of(FE::EmptyResponse)));
    }

    AITaskFormatter::TextResult digest()
    {
        return await([this](auto done) { return ai->remindersDigest({}, clock.now(), done); });
    }

    static QString errorSentence(const AITaskFormatter::TextResult &r)
    {
        const auto *e = std::get_if<FE>(&r);
        return e ? e->errorDescription().value_or(QString()) : QStringLiteral("(answer) ") + std::get<QString>(r);
    }

    static HttpTestServer::Reply json(int status, const QByteArray &body, bool held = false)
    {
        HttpTestServer::Reply r;
        r.status = status;
        r.body = body;
        r.held = held;
        return r;
    }

    static QJsonObject bodyOf(const HttpTestServer::Request &r)
    {
        return QJsonDocument::fromJson(r.body).object();
    }

    FakeSecretStore secrets;
    ManualClock clock;
    ManualWebScheduler scheduler;
    std::unique_ptr<AgeGate> gate;
    HttpTestServer server;
    std::unique_ptr<AITaskFormatter> ai;

private:
    QByteArray m_oldTZ;
    AIRequest m_keep;
};
