#include "AIFixture.h"
#include "StandInServices.h"
#include "foundation/Preferences.h"

class AskTest : public AIFixture
{};

TEST_F(AskTest, GatesAnswerInOrderBeforeAnyTraffic)
{
    struct Case
    {
        const char *name;
        bool enabled;
        std::optional<AgeGate::Birth> birth;
        std::optional<QString> key;
        FE::Kind expected;
    };
    const Case cases[] = {
        {"off, no key", false, AgeGate::Birth{4, 1990}, std::nullopt, FE::Disabled},
        {"off beats the age gate", false, std::nullopt, QStringLiteral("sk-ant-a"), FE::Disabled},
        {"no birth date, no key", true, std::nullopt, std::nullopt, FE::AgeUnknown},
        {"under 18", true, AgeGate::Birth{3, 2009}, QStringLiteral("sk-ant-a"), FE::AgeRestricted},
        {"no key", true, AgeGate::Birth{4, 1990}, std::nullopt, FE::MissingAPIKey},
        {"a stored key of no known form", true, AgeGate::Birth{4, 1990}, QStringLiteral("short"), FE::UnrecognizedKey},
    };
    for (const Case &c : cases) {
        secrets.items.clear();
        if (c.key)
            storeKey(*c.key);
        AgeGate age(&clock, Preferences::standard(), standInAccount(), nullptr);
        if (c.birth)
            age.save(c.birth->month, c.birth->year);
        AITaskFormatter asking({prefs(), &clock, &scheduler, &age, keychain, *standInAccount()});
        asking.setIsEnabled(c.enabled);
        const auto r = await([&](auto done) { return asking.remindersDigest({}, clock.now(), done); });
        ASSERT_TRUE(std::holds_alternative<FE>(r)) << c.name;
        EXPECT_EQ(std::get<FE>(r).kind, c.expected) << c.name;
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AskTest, TheSentences)
{
    const struct
    {
        FE error;
        const char *sentence;
    } cases[] = {
        {FE::of(FE::InvalidKey, Provider::OpenAI), "ChatGPT rejected the API key. Check it in Settings."},
        {FE::of(FE::KeyBlocked, Provider::Gemini, 0, "Exactly this."), "Exactly this."},
        {FE::of(FE::ModelUnavailable, Provider::Gemini),
         "Gemini didn't allow this key to use any of its models. Check the key in Google AI Studio, or create a new one there."},
        {FE::of(FE::RateLimited, Provider::Claude), "Claude is limiting requests right now. Try again in a minute."},
        {FE::of(FE::Server, Provider::Claude, 529, "overloaded"), "Claude is busy right now (error 529). Try again in a moment."},
        {FE::of(FE::Server, Provider::Gemini, 500, "oops"), "Gemini had a problem (error 500). Try again in a moment."},
        {FE::of(FE::Server, Provider::OpenAI, 400, "bad"), "ChatGPT had a problem (error 400). Try again in a moment."},
        {FE::of(FE::Network, Provider::Claude, 0, "Connection refused"), "Couldn't reach the AI service: Connection refused"},
        {FE::of(FE::Disabled), "Intelligent Rephrase is turned off in Settings."},
        {FE::of(FE::AgeUnknown), "Enter your date of birth in Settings to use AI features."},
        {FE::of(FE::AgeRestricted), "AI features are for people 18 and older."},
        {FE::of(FE::MissingAPIKey), "Add a Claude, ChatGPT or Gemini API key in Settings to use Intelligent Rephrase."},
        {FE::of(FE::UnrecognizedKey),
         "That doesn't look like a Claude (sk-ant-\u2026), ChatGPT (sk-\u2026) or Gemini (Google AI Studio) key."},
        {FE::of(FE::EmptyResponse), "The AI sent back an empty answer. Try again."},
        {FE::of(FE::UnclearGoal),
         "Couldn't tell what that goal is about. Add the subject or task, like \u201Cmath homework\u201D or \u201Chistory essay\u201D."},
        {FE::of(FE::TimedOut), "That took too long. Try again in a moment."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.sentence));
}

TEST_F(AskTest, RedactionReplacesPersonalDetailsOnly)
{
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"mail me at ana.b+x@school.edu today", "mail me at [email] today"},
        {"see www.example.com/a?b=1, then", "see [link] then"},
        {"notes at https://x.org/p.", "notes at [link]"},
        {"open https://site.com/u/ana@school.edu/x now", "open [link] now"},
        {"<https://a.b/c>", "<[link]>"},
        {"call 555-123-4567 or 555.123.4567", "call [phone] or [phone]"},
        {"call (555) 123-4567", "call [phone]"},
        {"call +44 555 123 4567", "call [phone]"},
        {"id 1234567890123 end", "id [phone] end"}, // 13 digits
        {"id 12345678901234 end", "id 12345678901234 end"}, // 14 digits
        {"code x5551234567 and 5551234567y", "code x5551234567 and 5551234567y"},
        {"due 2026-03-10", "due 2026-03-10"},
        {"plain text stays", "plain text stays"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AITaskFormatter::redact(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(AskTest, ClaudeSendsTheUserTextRedactedAndTheSystemTextAsIs)
{
    storeKey("sk-ant-test");
    server.on("POST", "/v1/messages",
              json(200, R"({"content":[{"type":"text","text":" Part one"},{"type":"tool_use"},{"type":"text","text":"two "}]})"));
    const auto r = await([this](auto done) {
        return ai->judgeVideo("Title www.x.com", "Chan", "mail a@b.co",
                              [done](const AITaskFormatter::VerdictResult &) { done(QStringLiteral("ok")); });
    });
    ASSERT_EQ(server.requests().size(), 1);
    const auto &req = server.requests().first();
    EXPECT_EQ(req.headers.value("x-api-key"), "sk-ant-test");
    EXPECT_EQ(req.headers.value("anthropic-version"), "2023-06-01");
    const QJsonObject body = bodyOf(req);
    EXPECT_EQ(body.value("model").toString(), "claude-sonnet-5");
    EXPECT_EQ(body.value("max_tokens").toInt(), 60);
    EXPECT_EQ(body.value("system").toString(), AITaskFormatter::videoPrompt());
    EXPECT_EQ(body.value("messages").toArray().first().toObject().value("content").toString(),
              "Session goal: mail [email]\nVideo title: Title [link]\nChannel: Chan");

    const auto joined = await([this](auto done) { return ai->assistantReply({}, "ctx", {}, done); });
    EXPECT_EQ(std::get<QString>(joined), " Part onetwo ");
}

TEST_F(AskTest, ClaudeRetriesBusyOnceASecondLaterThenGivesTheBusySentence)
{
    storeKey("sk-ant-test");
    server.on("POST", "/v1/messages", json(503, R"({"error":{"message":"overloaded"}})"));
    std::optional<AITaskFormatter::TextResult> result;
    auto request = ai->remindersDigest({}, clock.now(), [&](const auto &r) { result = r; });
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(waitForTimerIn(1.0));
    scheduler.advance(0.99);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 1);
    scheduler.advance(0.01);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(std::get<FE>(*result), FE::of(FE::Server, Provider::Claude, 503, "overloaded"));
    EXPECT_EQ(errorSentence(*result), "Claude is busy right now (error 503). Try again in a moment.");
}

TEST_F(AskTest, AnEmptyAnswerIsAskedForAgainAndA400IsNot)
{
    storeKey("sk-ant-test");
    int calls = 0;
    server.setFallback([&](const HttpTestServer::Request &) {
        ++calls;
        return calls == 1 ? json(200, R"({"content":[{"type":"image"}]})")
                          : json(200, R"({"content":[{"type":"text","text":"second"}]})");
    });
    std::optional<AITaskFormatter::TextResult> result;
    auto request = ai->remindersDigest({}, clock.now(), [&](const auto &r) { result = r; });
    ASSERT_TRUE(waitForTimerIn(1.0));
    scheduler.advance(1);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(std::get<QString>(*result), "second");

    server.setFallback([](const HttpTestServer::Request &) { return json(400, R"({"error":{"message":"bad field"}})"); });
    server.clearRequests();
    const auto bad = digest();
    EXPECT_EQ(std::get<FE>(bad), FE::of(FE::Server, Provider::Claude, 400, "bad field"));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(AskTest, ChatGPTFallsBackToTheSecondModelThenBlocks)
{
    storeKey("sk-" + QString(30, QLatin1Char('o')));
    int calls = 0;
    server.setFallback([&](const HttpTestServer::Request &) {
        ++calls;
        return calls == 1 ? json(404, R"({"error":{"message":"no","code":"model_not_found"}})")
                          : json(403, R"({"error":{"message":"no","code":"forbidden"}})");
    });
    const auto r = digest();
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].path, "/v1/chat/completions");
    EXPECT_EQ(server.requests()[0].headers.value("authorization"), "Bearer sk-" + QByteArray(30, 'o'));
    EXPECT_EQ(bodyOf(server.requests()[0]).value("model").toString(), "gpt-4.1-mini");
    EXPECT_EQ(bodyOf(server.requests()[1]).value("model").toString(), "gpt-4o-mini");
    EXPECT_EQ(bodyOf(server.requests()[1]).value("max_completion_tokens").toInt(), 900);
    EXPECT_EQ(errorSentence(r),
              "ChatGPT didn't allow this key to use a model Sarvel can use. Check the key's project and permissions at platform.openai.com, or create a new key there.");
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(AskTest, ChatGPTWithoutCreditIsNotRetried)
{
    storeKey("sk-" + QString(30, QLatin1Char('o')));
    server.setFallback([](const HttpTestServer::Request &) {
        return json(429, R"({"error":{"message":"quota","code":"insufficient_quota"}})");
    });
    const auto r = digest();
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(errorSentence(r),
              "This ChatGPT key has no credit left. Add credit at platform.openai.com/settings/organization/billing, or paste a different key. A ChatGPT Plus subscription doesn't include API credit.");
}

TEST_F(AskTest, ATimeOutIsRetriedOnceAndThenReported)
{
    storeKey("sk-ant-test");
    server.setFallback([](const HttpTestServer::Request &) { return json(200, "{}", true); });
    std::optional<AITaskFormatter::TextResult> result;
    auto request = ai->rephrase("essay", {}, [&](const auto &r) { result = r; });
    ASSERT_TRUE(server.waitForRequests(1));
    scheduler.advance(29.9);
    QCoreApplication::processEvents();
    EXPECT_FALSE(result);
    scheduler.advance(0.1); // 30 s for a budget of 400
    ASSERT_TRUE(waitForTimerIn(1.0));
    scheduler.advance(1);
    ASSERT_TRUE(server.waitForRequests(2));
    scheduler.advance(30);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(std::get<FE>(*result).kind, FE::TimedOut);
}

TEST_F(AskTest, ACancelEndsTheRequestAndItsRetrySilently)
{
    storeKey("sk-ant-test");
    server.on("POST", "/v1/messages", json(503, "{}"));
    bool called = false;
    auto request = ai->remindersDigest({}, clock.now(), [&](const auto &) { called = true; });
    ASSERT_TRUE(waitForTimerIn(1.0));
    request->cancel();
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(5);
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_EQ(server.requests().size(), 1);

    // A request whose handle the caller let go still answers.
    server.on("POST", "/v1/messages", json(200, R"({"content":[{"type":"text","text":"kept"}]})"));
    std::optional<AITaskFormatter::TextResult> result;
    ai->remindersDigest({}, clock.now(), [&](const auto &r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(std::get<QString>(*result), "kept");
}

TEST_F(AskTest, AnAddressOverrideMustBeHttpsOrLoopback)
{
    const struct
    {
        const char *set;
        const char *used;
    } cases[] = {
        {"http://example.com:1", "https://api.anthropic.com"},
        {"ftp://127.0.0.1/", "https://api.anthropic.com"},
        {"https://proxy.example.org/base/", "https://proxy.example.org/base"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:9", "http://localhost:9"},
    };
    for (const auto &c : cases) {
        qputenv("SARVEL_ANTHROPIC_URL", c.set);
        EXPECT_EQ(AITaskFormatter::providerBase(AITaskFormatter::Provider::Claude).toString(), QString::fromLatin1(c.used)) << c.set;
    }
}
