#include "AIFixture.h"
#include "StandInServices.h"
#include "foundation/Preferences.h"

#include <QSignalSpy>

class KeyTest : public AIFixture
{
protected:
    AITaskFormatter::SaveResult save(const QString &key)
    {
        std::optional<AITaskFormatter::SaveResult> result;
        ai->saveAPIKey(key, [&](const AITaskFormatter::SaveResult &r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(AITaskFormatter::SaveResult(FE::of(FE::EmptyResponse)));
    }

    void activate()
    {
        bool done = false;
        ai->activateAccount([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    std::optional<QString> stored(const QString &account) const
    {
        const auto key = qMakePair(AITaskFormatter::keyService(), account);
        return secrets.items.contains(key) ? std::optional<QString>(secrets.items.value(key)) : std::nullopt;
    }
};

TEST_F(KeyTest, DetectionByForm)
{
    const struct
    {
        QString key;
        std::optional<Provider> provider;
    } cases[] = {
        {"sk-ant-x", Provider::Claude}, // the prefix wins over the length rule
        {QString(19, QLatin1Char('a')), std::nullopt}, // too short
        {QString(20, QLatin1Char('a')), Provider::Gemini},
        {"sk-" + QString(17, QLatin1Char('x')), Provider::OpenAI},
        {"sk-" + QString(16, QLatin1Char('x')), std::nullopt}, // OpenAI's prefix needs the length too
        {"sk-ant- spaced out", Provider::Claude},
        {"sk-ant" + QString(14, QLatin1Char('x')), Provider::OpenAI}, // no dash: only OpenAI's prefix
        {"SK-ANT-" + QString(13, QLatin1Char('x')), Provider::Gemini}, // case-sensitive prefix
        {"abcdefghij klmnopqrstu", std::nullopt}, // white space inside
        {"abcdefghijklmnopqrst\n", std::nullopt}, // not trimmed here
        {QString::fromUtf8("\xF0\x9F\x98\x80").repeated(19), std::nullopt}, // 19 characters, 38 UTF-16 units
    };
    for (const auto &c : cases)
        EXPECT_EQ(AITaskFormatter::detect(c.key), c.provider) << c.key.toStdString();
    EXPECT_EQ(AITaskFormatter::providerFromRawValue("openAI"), Provider::OpenAI);
    EXPECT_EQ(AITaskFormatter::providerFromRawValue("OpenAI"), std::nullopt);
}

TEST_F(KeyTest, EachProviderHasItsNamesAndItsOwnAddress)
{
    const struct
    {
        Provider provider;
        const char *name;
        const char *raw;
        const char *env;
        const char *base;
    } cases[] = {
        {Provider::Claude, "Claude", "claude", "SARVEL_ANTHROPIC_URL", "https://api.anthropic.com"},
        {Provider::OpenAI, "ChatGPT", "openAI", "SARVEL_OPENAI_URL", "https://api.openai.com"},
        {Provider::Gemini, "Gemini", "gemini", "SARVEL_GEMINI_URL", "https://generativelanguage.googleapis.com"},
    };
    for (const auto &c : cases)
        qunsetenv(c.env);
    for (const auto &c : cases) {
        EXPECT_EQ(AITaskFormatter::providerName(c.provider), c.name);
        EXPECT_EQ(AITaskFormatter::rawValue(c.provider), c.raw);
        EXPECT_EQ(AITaskFormatter::providerFromRawValue(c.raw), c.provider) << c.raw;
        EXPECT_EQ(AITaskFormatter::providerBase(c.provider).toString(), c.base) << c.name;
    }
    // An override moves its own provider only.
    for (const auto &c : cases) {
        qputenv(c.env, "http://127.0.0.1:9");
        for (const auto &other : cases) {
            EXPECT_EQ(AITaskFormatter::providerBase(other.provider).toString(),
                      &other == &c ? QStringLiteral("http://127.0.0.1:9") : QString::fromLatin1(other.base))
                << c.env << " " << other.name;
        }
        qunsetenv(c.env);
    }
}

TEST_F(KeyTest, SavingTrimsStoresUnderTheAccountAndClearsTheModelsButNotTheSwitch)
{
    ai->setIsEnabled(false);
    QSignalSpy provider(ai.get(), &AITaskFormatter::providerChanged);
    const auto r = save("  sk-" + QString(20, QLatin1Char('k')) + "\n");
    ASSERT_TRUE(std::holds_alternative<Provider>(r));
    EXPECT_EQ(std::get<Provider>(r), Provider::OpenAI);
    EXPECT_EQ(stored("llm.apiKey-acct-1"), "sk-" + QString(20, QLatin1Char('k')));
    EXPECT_EQ(ai->provider(), Provider::OpenAI);
    EXPECT_EQ(provider.count(), 1);
    EXPECT_FALSE(ai->isEnabled());

    ai->noteFailure(FE::of(FE::RateLimited, Provider::Gemini), "gemini-3.5-flash", false);
    EXPECT_FALSE(ai->cooldowns().isEmpty());
    save(QString(24, QLatin1Char('g')));
    EXPECT_EQ(ai->provider(), Provider::Gemini);
    EXPECT_TRUE(ai->cooldowns().isEmpty());
    EXPECT_FALSE(ai->geminiModels().has_value());
}

TEST_F(KeyTest, AnUnrecognisedOrUnstorableKeyChangesNothing)
{
    save("sk-ant-first");
    ASSERT_EQ(ai->provider(), Provider::Claude);

    const auto bad = save("not a key");
    ASSERT_TRUE(std::holds_alternative<FE>(bad));
    EXPECT_EQ(std::get<FE>(bad).kind, FE::UnrecognizedKey);

    secrets.refuseWrites = true;
    const auto refused = save(QString(30, QLatin1Char('g')));
    ASSERT_TRUE(std::holds_alternative<FE>(refused));
    EXPECT_EQ(std::get<FE>(refused).errorDescription(), "Couldn't save the key in this computer's keyring. Try again.");
    EXPECT_EQ(ai->provider(), Provider::Claude);
    EXPECT_EQ(stored("llm.apiKey-acct-1"), "sk-ant-first");
}

TEST_F(KeyTest, RemovingForgetsTheKeyAndKeepsTheSwitch)
{
    save("sk-ant-abc");
    bool done = false;
    ai->removeAPIKey([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(stored("llm.apiKey-acct-1"));
    EXPECT_FALSE(ai->provider());
    EXPECT_TRUE(ai->isEnabled());
}

TEST_F(KeyTest, TheSwitchIsReadOnceAndWrittenOnEverySet)
{
    // The switch is the student's choice alone: with no preference and no key stored it is on.
    EXPECT_TRUE(secrets.items.isEmpty());
    EXPECT_TRUE(ai->isEnabled());
    EXPECT_FALSE(ai->hasProvider());

    prefs()->setValue("ai.rephraseEnabled", QStringLiteral("no"));
    AITaskFormatter textual({prefs(), &clock, &scheduler, gate.get(), keychain, *standInAccount()});
    EXPECT_TRUE(textual.isEnabled()); // a non-Boolean reads as on

    prefs()->setValue("ai.rephraseEnabled", false);
    AITaskFormatter off({prefs(), &clock, &scheduler, gate.get(), keychain, *standInAccount()});
    EXPECT_FALSE(off.isEnabled());
    prefs()->setValue("ai.rephraseEnabled", true);
    EXPECT_FALSE(off.isEnabled());

    prefs()->remove("ai.rephraseEnabled");
    QSignalSpy changed(&off, &AITaskFormatter::isEnabledChanged);
    off.setIsEnabled(false);
    EXPECT_EQ(prefs()->value("ai.rephraseEnabled"), QVariant(false));
    EXPECT_EQ(changed.count(), 0);
    off.setIsEnabled(true);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(KeyTest, ActivationMovesAnUnscopedKeyUnderTheAccountOnce)
{
    storeKey("sk-ant-old", "llm.apiKey");
    activate();
    EXPECT_EQ(stored("llm.apiKey-acct-1"), "sk-ant-old");
    EXPECT_FALSE(stored("llm.apiKey"));
    EXPECT_EQ(ai->provider(), Provider::Claude);

    standInAccount()->setUserID(QStringLiteral("acct-2"));
    activate();
    EXPECT_FALSE(stored("llm.apiKey-acct-2"));
    EXPECT_FALSE(ai->provider());

    // Nobody signed in: the unscoped item is read, nothing is copied.
    standInAccount()->setUserID(std::nullopt);
    storeKey(QString(22, QLatin1Char('g')), "llm.apiKey");
    activate();
    EXPECT_EQ(ai->provider(), Provider::Gemini);
    EXPECT_TRUE(stored("llm.apiKey"));
}

TEST_F(KeyTest, ActivationNeverOverwritesAnAccountKey)
{
    storeKey("sk-ant-mine");
    storeKey(QString(22, QLatin1Char('g')), "llm.apiKey");
    activate();
    EXPECT_EQ(stored("llm.apiKey-acct-1"), "sk-ant-mine");
    EXPECT_TRUE(stored("llm.apiKey"));
}

// Reads of the account's own item fail as a locked keyring does; everything else works.
class LockedItemSecrets final : public SecretStore
{
public:
    explicit LockedItemSecrets(FakeSecretStore *inner) : m_inner(inner) {}
    ReadResult read(const QString &service, const QString &account) override
    {
        if (account == lockedAccount)
            return {Status::Unavailable, {}};
        return m_inner->read(service, account);
    }
    Status write(const QString &service, const QString &account, const QString &value) override
    {
        return m_inner->write(service, account, value);
    }
    Status remove(const QString &service, const QString &account) override { return m_inner->remove(service, account); }
    QString lockedAccount;

private:
    FakeSecretStore *m_inner;
};

TEST_F(KeyTest, ActivationCopiesOnlyIntoAMissingItemAndDeletesOnlyAfterTheCopy)
{
    storeKey("sk-ant-old", "llm.apiKey");
    LockedItemSecrets locked(&secrets);
    locked.lockedAccount = "llm.apiKey-acct-1";
    keyring.target = &locked;
    activate();
    EXPECT_FALSE(stored("llm.apiKey-acct-1"));
    EXPECT_EQ(stored("llm.apiKey"), "sk-ant-old");

    keyring.target = &secrets;
    secrets.refuseWrites = true;
    activate();
    EXPECT_FALSE(stored("llm.apiKey-acct-1"));
    EXPECT_EQ(stored("llm.apiKey"), "sk-ant-old");
}

TEST_F(KeyTest, VideosAreJudgedOnlyWithTheSwitchAKeyAndAKnownAdult)
{
    EXPECT_FALSE(ai->canJudgeVideos());
    EXPECT_FALSE(ai->hasUsableKey()) << "the switch is on, but no key is stored";
    save("sk-ant-abc");
    EXPECT_TRUE(ai->canJudgeVideos());
    EXPECT_TRUE(ai->hasUsableKey());
    ai->setIsEnabled(false);
    EXPECT_FALSE(ai->canJudgeVideos());
    EXPECT_FALSE(ai->hasUsableKey()) << "a key with the switch off sends nothing";
    ai->setIsEnabled(true);
    AgeGate unknown(&clock, Preferences::standard(), standInAccount(), nullptr);
    AITaskFormatter asking({prefs(), &clock, &scheduler, &unknown, keychain, *standInAccount()});
    bool loaded = false;
    asking.loadStoredProvider([&] { loaded = true; });
    ASSERT_TRUE(waitUntil([&] { return loaded && asking.hasProvider(); }));
    EXPECT_FALSE(asking.canJudgeVideos());
}
