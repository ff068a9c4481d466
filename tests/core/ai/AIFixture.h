#pragma once

#include "AILoopback.h"
#include "StandInServices.h"
#include "TestEnvironment.h"

#include "foundation/Clock.h"

#include <QJsonArray>
#include <QLocale>
#include <ctime>
#include <memory>

// An AI client against loopback fakes of the three providers: stepped time, an in-memory
// keyring, an adult account in scope, en_US in a time zone with daylight saving.
class AIFixture : public SarvelTest, protected AILoopback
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
        clock.set(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        AILoopback::start(&clock);
        if (HasFatalFailure())
            return;
        ai = std::make_unique<AITaskFormatter>(
            AITaskFormatter::Services{prefs(), &clock, &scheduler, gate.get(), keychain, *standInAccount()});
    }

    void TearDown() override
    {
        ai.reset();
        AILoopback::stop();
        if (m_oldTZ.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldTZ);
        tzset();
        QLocale::setDefault(QLocale::c());
        SarvelTest::TearDown();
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

    ManualClock clock;
    std::unique_ptr<AITaskFormatter> ai;

private:
    QByteArray m_oldTZ;
    AIRequest m_keep;
};
