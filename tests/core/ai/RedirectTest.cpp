// The student's key goes only to the provider's host: a redirect to another origin is refused,
// so the key never reaches whoever the redirect names.
#include "AIFixture.h"
#include "StandInServices.h"

class RedirectTest : public AIFixture
{};

TEST_F(RedirectTest, ARedirectToAnotherHostNeverCarriesTheKey)
{
    HttpTestServer elsewhere;
    ASSERT_TRUE(elsewhere.start());
    elsewhere.setFallback([](const HttpTestServer::Request &) {
        return json(200,
                    R"({"content":[{"type":"text","text":"fine"}],"choices":[{"message":{"content":"fine"}}],)"
                    R"("candidates":[{"content":{"parts":[{"text":"fine"}]}}],"models":[]})");
    });
    server.setFallback([&](const HttpTestServer::Request &r) {
        HttpTestServer::Reply moved = json(307, "{}");
        QUrl to = elsewhere.baseUrl();
        to.setPath(QString::fromUtf8(r.path));
        to.setQuery(QString::fromUtf8(r.query));
        moved.headers.append({"Location", to.toEncoded()});
        return moved;
    });

    struct Case
    {
        const char *provider;
        QString key;
    };
    const Case cases[] = {
        {"Claude", "sk-ant-" + QString(40, QLatin1Char('C'))},
        {"ChatGPT", "sk-" + QString(40, QLatin1Char('O'))},
        {"Gemini", "AIza" + QString(35, QLatin1Char('G'))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.provider);
        secrets.items.clear();
        storeKey(c.key);
        server.clearRequests();
        elsewhere.clearRequests();
        ai = std::make_unique<AITaskFormatter>(
            AITaskFormatter::Services{prefs(), &clock, &scheduler, gate.get(), keychain, *standInAccount()});

        std::optional<AITaskFormatter::TextResult> result;
        const AIRequest request = ai->remindersDigest({}, clock.now(), [&](const auto &r) { result = r; });
        // Retries wait on the stepped scheduler: step it until the request ends.
        for (int step = 0; step < 20 && !result; ++step) {
            waitUntil([&] { return result.has_value(); }, 200);
            scheduler.advance(1);
        }
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(server.requests().isEmpty()) << "the provider's host was asked";
        EXPECT_TRUE(std::holds_alternative<FE>(*result)) << "a refused redirect is no answer";
        for (const auto &r : elsewhere.requests()) {
            for (auto h = r.headers.cbegin(); h != r.headers.cend(); ++h)
                EXPECT_FALSE(h.value().contains(c.key.toUtf8())) << h.key().constData();
            EXPECT_FALSE(r.query.contains(c.key.toUtf8()));
        }
        EXPECT_TRUE(elsewhere.requests().isEmpty());
    }
}
