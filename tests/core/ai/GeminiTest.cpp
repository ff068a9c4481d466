#include "AIFixture.h"

#include <QJsonArray>

class GeminiTest : public AIFixture
{
protected:
    void SetUp() override
    {
        AIFixture::SetUp();
        storeKey(kKey);
        // Discovery fails unless a test says otherwise: the built-in list is used.
        server.on("GET", "/v1beta/models", json(500, "{}"));
    }

    static QByteArray answer(const QByteArray &text)
    {
        return R"({"candidates":[{"content":{"parts":[{"text":")" + text + R"("}]}}]})";
    }

    // The model of a generate request ("/v1beta/models/<model>:generateContent").
    static QString modelOf(const HttpTestServer::Request &r)
    {
        QString path = QString::fromUtf8(r.path).mid(QStringLiteral("/v1beta/models/").size());
        return path.left(path.indexOf(QLatin1Char(':')));
    }

    QStringList generatedModels() const
    {
        QStringList out;
        for (const auto &r : server.requests()) {
            if (r.method == "POST")
                out << modelOf(r);
        }
        return out;
    }

    int posts() const { return int(generatedModels().size()); }

    const QString kKey = QString(39, QLatin1Char('G'));
};

TEST_F(GeminiTest, RankingKeepsFastTextModelsNewestAndStableFirst)
{
    const QStringList listing{
        "gemini-2.5-pro",
        "gemini-2.5-flash-image",
        "gemini-2.0-flash",
        "gemini-2.5-flash",
        "gemini-2.5-flash-lite",
        "gemini-flash-latest",
        "gemini-2.5-flash-preview-05-20",
        "gemini-2.0-flash-exp",
    };
    EXPECT_EQ(AITaskFormatter::rankedGeminiModels(listing),
              QStringList({"gemini-2.5-flash", "gemini-2.0-flash", "gemini-flash-latest", "gemini-2.5-flash-lite",
                           "gemini-2.5-flash-preview-05-20", "gemini-2.0-flash-exp"}));
    EXPECT_EQ(AITaskFormatter::quickGeminiOrder(AITaskFormatter::defaultGeminiModels(), std::nullopt),
              QStringList({"gemini-2.5-flash", "gemini-3.5-flash", "gemini-3.6-flash", "gemini-3.7-flash", "gemini-3.8-flash",
                           "gemini-3.1-flash-lite", "gemini-3.5-flash-lite"}));
    EXPECT_EQ(AITaskFormatter::quickGeminiOrder({"gemini-flash-latest", "gemini-2.0-flash-exp", "gemini-1.0-flash-exp"},
                                                std::nullopt),
              QStringList({"gemini-1.0-flash-exp", "gemini-2.0-flash-exp", "gemini-flash-latest"}));
}

TEST_F(GeminiTest, CandidatesRememberTheFastModelAndSkipRestingOnesBeforeTheCut)
{
    EXPECT_EQ(ai->geminiCandidates(false),
              QStringList({"gemini-3.5-flash", "gemini-3.6-flash", "gemini-3.7-flash", "gemini-3.8-flash"}));
    EXPECT_EQ(ai->geminiCandidates(true),
              QStringList({"gemini-2.5-flash", "gemini-3.5-flash", "gemini-3.6-flash", "gemini-3.7-flash"}));
    prefs()->setValue("assistant.fastGeminiModel", QStringLiteral("gemini-3.8-flash"));
    EXPECT_EQ(ai->geminiCandidates(true),
              QStringList({"gemini-3.8-flash", "gemini-2.5-flash", "gemini-3.5-flash", "gemini-3.6-flash"}));
    prefs()->setValue("assistant.fastGeminiModel", QStringLiteral("gemini-9-flash"));
    EXPECT_EQ(ai->geminiCandidates(true).first(), "gemini-2.5-flash");

    ai->noteFailure(FE::of(FE::RateLimited, Provider::Gemini), "gemini-3.5-flash", false);
    EXPECT_EQ(ai->geminiCandidates(false),
              QStringList({"gemini-3.6-flash", "gemini-3.7-flash", "gemini-3.8-flash", "gemini-3.5-flash-lite"}));
    clock.advanceSeconds(900); // a rest that ends exactly now no longer blocks
    EXPECT_EQ(ai->geminiCandidates(false).first(), "gemini-3.5-flash");
}

TEST_F(GeminiTest, ErrorMapping)
{
    const auto reply = [](const QByteArray &message, const QList<QByteArray> &reasons) {
        QJsonArray details;
        for (const auto &r : reasons)
            details.append(QJsonObject{{"reason", QString::fromUtf8(r)}});
        return QJsonObject{{"error", QJsonObject{{"message", QString::fromUtf8(message)}, {"details", details}}}};
    };
    const QString N =
        "Create a new key at https://aistudio.google.com/apikey and paste it in Settings, or change this key in Google Cloud Console \u203A APIs & Services \u203A Credentials.";
    const auto blocked = [](const QString &s) { return FE::of(FE::KeyBlocked, Provider::Gemini, 0, s); };
    const struct
    {
        const char *name;
        int status;
        QJsonObject json;
        FE expected;
    } cases[] = {
        {"rule 4 beats rule 7", 403, reply("x", {"API_KEY_SERVICE_BLOCKED", "API_KEY_IOS_APP_BLOCKED"}),
         blocked("This key isn't allowed to use the Gemini API: its API restrictions leave out the Generative Language API (common for Firebase or Maps keys). " +
                 N)},
        {"websites", 403, reply("x", {"API_KEY_HTTP_REFERRER_BLOCKED"}),
         blocked("This key only works on certain websites, so a desktop app can't use it. " + N +
                 " Set Application restrictions to None.")},
        {"phone app", 403, reply("x", {"API_KEY_ANDROID_APP_BLOCKED"}),
         blocked("This key only works in a phone app, so a desktop app can't use it. " + N +
                 " Set Application restrictions to None.")},
        {"invalid reason", 400, reply("x", {"API_KEY_INVALID"}), FE::of(FE::InvalidKey, Provider::Gemini)},
        {"message, 400", 400, reply("Oops: API Key NOT valid. Please pass a valid key.", {}),
         FE::of(FE::InvalidKey, Provider::Gemini)},
        {"message, 403", 403, reply("API key not valid", {}), FE::of(FE::ModelUnavailable, Provider::Gemini)},
        {"location", 400, reply("User location is not supported for the API use.", {}),
         blocked("Gemini isn't available where you are, so Google refused the request.")},
        {"other 400", 400, reply("bad", {}), FE::of(FE::Server, Provider::Gemini, 400, "bad")},
        {"429 with no body", 429, QJsonObject(), FE::of(FE::RateLimited, Provider::Gemini)},
        {"404", 404, reply("gone", {}), FE::of(FE::Server, Provider::Gemini, 404, "gone")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AITaskFormatter::geminiError(c.status, c.json), c.expected) << c.name;
}

TEST_F(GeminiTest, BudgetsTimeOutsAndThinking)
{
    EXPECT_EQ(AITaskFormatter::geminiOutputTokens(400), 1024);
    EXPECT_EQ(AITaskFormatter::geminiOutputTokens(900), 1800);
    EXPECT_EQ(AITaskFormatter::geminiTimeout(400, false), 30);
    EXPECT_EQ(AITaskFormatter::geminiTimeout(900, false), 60);
    EXPECT_EQ(AITaskFormatter::geminiTimeout(400, true), 7);

    server.setFallback([](const HttpTestServer::Request &r) {
        if (QJsonDocument::fromJson(r.body).object().value("generationConfig").toObject().contains("thinkingConfig"))
            return json(400, R"({"error":{"message":"thinking is not supported"}})");
        return json(200,
                    R"({"candidates":[{"content":{"parts":[{"text":"plan","thought":true},{"text":"  {\"say\":\"hi\"}"}]}}]})");
    });
    const auto r = await([this](auto done) { return ai->assistantReply({"Student: hi"}, "ctx", {}, done); });
    EXPECT_EQ(std::get<QString>(r), "  {\"say\":\"hi\"}");
    ASSERT_EQ(posts(), 2);
    const auto &first = server.requests().at(1);
    EXPECT_EQ(first.headers.value("x-goog-api-key"), kKey.toUtf8());
    const QJsonObject config = bodyOf(first).value("generationConfig").toObject();
    EXPECT_EQ(config.value("maxOutputTokens").toInt(), 1024);
    EXPECT_EQ(config.value("thinkingConfig").toObject().value("thinkingLevel").toString(), "minimal");
    EXPECT_EQ(generatedModels(), QStringList({"gemini-2.5-flash", "gemini-2.5-flash"}));
    EXPECT_EQ(prefs()->stringValue("assistant.fastGeminiModel"), "gemini-2.5-flash");
}

TEST_F(GeminiTest, OrdinaryRequestsMoveOnRestTheFailingModelsAndStopAtARefusedKey)
{
    server.setFallback([this](const HttpTestServer::Request &r) {
        const QString model = modelOf(r);
        if (model == "gemini-3.5-flash")
            return json(429, "{}");
        if (model == "gemini-3.6-flash")
            return json(503, "{}");
        return json(401, "{}");
    });
    const auto r = digest();
    EXPECT_EQ(std::get<FE>(r), FE::of(FE::InvalidKey, Provider::Gemini));
    EXPECT_EQ(generatedModels(), QStringList({"gemini-3.5-flash", "gemini-3.6-flash", "gemini-3.7-flash"}));
    EXPECT_EQ(bodyOf(server.requests().at(1)).value("generationConfig").toObject().value("maxOutputTokens").toInt(), 1800);
    EXPECT_FALSE(bodyOf(server.requests().at(1)).value("generationConfig").toObject().contains("thinkingConfig"));
    const QDateTime now = clock.now();
    EXPECT_EQ(ai->cooldowns().value("gemini-3.5-flash"), now.addSecs(900));
    EXPECT_EQ(ai->cooldowns().value("gemini-3.6-flash"), now.addSecs(120));
    EXPECT_FALSE(ai->cooldowns().contains("gemini-3.7-flash"));
    EXPECT_EQ(ai->geminiModels(), AITaskFormatter::defaultGeminiModels());
}

TEST_F(GeminiTest, DiscoveryKeepsPlainGeneratingNamesAndDropsTheRest)
{
    server.on("GET", "/v1beta/models", json(200, R"({"models":[
        {"name":"models/gemini-2.0-flash","supportedGenerationMethods":["generateContent"]},
        {"name":"gemini-2.5-flash","supportedGenerationMethods":["generateContent","countTokens"]},
        {"name":"models/gemini-9-flash","supportedGenerationMethods":["embedContent"]},
        {"name":"models/gemini-3-flash/../x","supportedGenerationMethods":["generateContent"]},
        {"name":"models/gemini-4-flash?key=1","supportedGenerationMethods":["generateContent"]},
        {"name":7,"supportedGenerationMethods":["generateContent"]}]})"));
    server.setFallback([](const HttpTestServer::Request &) { return json(200, answer("ok")); });
    digest();
    const auto &listing = server.requests().first();
    EXPECT_EQ(listing.query, "pageSize=200");
    EXPECT_EQ(listing.headers.value("x-goog-api-key"), kKey.toUtf8());
    EXPECT_EQ(ai->geminiModels(), QStringList({"gemini-2.5-flash", "gemini-2.0-flash"}));
}

TEST_F(GeminiTest, AChangeBegunUnderAnEarlierKeyIsDropped)
{
    // Discovery answers late; the key changes meanwhile.
    server.on("GET", "/v1beta/models",
              json(200, R"({"models":[{"name":"gemini-2.0-flash","supportedGenerationMethods":["generateContent"]}]})", true));
    server.setFallback([](const HttpTestServer::Request &) { return json(429, "{}", true); });
    std::optional<AITaskFormatter::TextResult> result;
    auto request = ai->remindersDigest({}, clock.now(), [&](const auto &r) { result = r; });
    ASSERT_TRUE(server.waitForRequests(1));
    bool saved = false;
    ai->saveAPIKey(QString(30, QLatin1Char('H')), [&](const auto &) { saved = true; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    server.release();
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_FALSE(ai->geminiModels()); // the old key's list is not kept
    server.release();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(std::get<FE>(*result).kind, FE::RateLimited);
    EXPECT_TRUE(ai->cooldowns().isEmpty()); // nor its cooldown
}

TEST_F(GeminiTest, NoCandidateLeftIsModelUnavailableAndTheListIsDiscoveredAgain)
{
    server.setFallback([](const HttpTestServer::Request &) { return json(403, "{}"); });
    // 403 removes each model it meets; the last candidate's failure ends the request.
    EXPECT_EQ(std::get<FE>(digest()), FE::of(FE::ModelUnavailable, Provider::Gemini));
    EXPECT_EQ(ai->geminiModels()->size(), 3);
    digest();
    EXPECT_EQ(ai->geminiModels()->size(), 0);
    server.clearRequests();
    EXPECT_EQ(std::get<FE>(digest()), FE::of(FE::ModelUnavailable, Provider::Gemini));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(ai->geminiModels().has_value());
}

TEST_F(GeminiTest, RaceFirstAnswerWinsAndTheRestAreCancelled)
{
    server.setFallback([](const HttpTestServer::Request &) { return json(200, answer("from the first"), true); });
    std::optional<AITaskFormatter::TextResult> result;
    auto request = ai->assistantReply({}, "ctx", {}, [&](const auto &r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return posts() == 1; }));
    scheduler.advance(5);
    ASSERT_TRUE(waitUntil([&] { return posts() == 2; }));
    scheduler.advance(1);
    server.release(0);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(std::get<QString>(*result), "from the first");
    EXPECT_EQ(prefs()->stringValue("assistant.fastGeminiModel"), "gemini-2.5-flash");
    EXPECT_EQ(scheduler.pendingCount(), 0); // the second request and every hedge are gone
    scheduler.advance(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(generatedModels(), QStringList({"gemini-2.5-flash", "gemini-3.5-flash"}));
}

TEST_F(GeminiTest, RaceWhereEveryModelTimesOut)
{
    server.setFallback([](const HttpTestServer::Request &) { return json(200, answer("late"), true); });
    std::optional<AITaskFormatter::TextResult> result;
    auto request = ai->assistantReply({}, "ctx", {}, [&](const auto &r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return posts() == 1; }));
    const double start = scheduler.now();
    // Expected starts at 0, 5 (the first hedge), 7 (the first time-out) and 12.
    const struct
    {
        double at;
        int posts;
    } steps[] = {{4.9, 1}, {5, 2}, {6.9, 2}, {7, 3}, {11.9, 3}, {12, 4}, {18.9, 4}};
    for (const auto &s : steps) {
        scheduler.advance(start + s.at - scheduler.now());
        QCoreApplication::processEvents();
        EXPECT_TRUE(waitUntil([&] { return posts() >= s.posts; })) << s.at;
        EXPECT_EQ(posts(), s.posts) << s.at;
        EXPECT_FALSE(result.has_value()) << s.at;
    }
    scheduler.advance(start + 19 - scheduler.now());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(std::get<FE>(*result).kind, FE::TimedOut);
    EXPECT_EQ(ai->cooldowns().size(), 4);
    EXPECT_EQ(ai->cooldowns().value("gemini-2.5-flash"), clock.now().addSecs(300));
}

TEST_F(GeminiTest, RaceWhereEveryRequestFailsOnTheNetworkRestsNothing)
{
    prefs()->setValue("assistant.fastGeminiModel", QStringLiteral("gemini-3.6-flash"));
    HttpTestServer::Reply hangUp;
    hangUp.hangUp = true;
    server.setFallback([hangUp](const HttpTestServer::Request &) { return hangUp; });
    const auto r = await([this](auto done) { return ai->assistantReply({}, "ctx", {}, done); });
    EXPECT_EQ(std::get<FE>(r).kind, FE::Network);
    QStringList tried = generatedModels();
    tried.removeDuplicates(); // the network stack may repeat a request on a dropped connection
    EXPECT_EQ(tried.size(), 4);
    EXPECT_TRUE(ai->cooldowns().isEmpty());
    EXPECT_EQ(prefs()->stringValue("assistant.fastGeminiModel"), "gemini-3.6-flash");
}

TEST_F(GeminiTest, PrepareDiscoversOnceAheadOfUse)
{
    bool loaded = false;
    ai->loadStoredProvider([&] { loaded = true; });
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    ASSERT_EQ(ai->provider(), Provider::Gemini);
    ai->prepare();
    ai->prepare();
    EXPECT_TRUE(ai->isPreparing());
    ASSERT_TRUE(waitUntil([&] { return !ai->isPreparing(); }));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(ai->geminiModels(), AITaskFormatter::defaultGeminiModels());
}
