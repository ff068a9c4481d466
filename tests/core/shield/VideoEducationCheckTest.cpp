/*
 * Checks how a link becomes a verdict. Links that can't qualify are refused without a request;
 * otherwise the first video is looked up on a local HTTP server, and its title and channel go to
 * the AI judge or, without an answer from it, to the keyword rules. The fixture's run() turns the
 * callback-style check() into a plain call, and answer() sets what the server returns. The look-up
 * address and time limit are process-wide, so TearDown puts them back.
 */
#include "HttpTestServer.h"
#include "TestEnvironment.h"

#include "shield/VideoEducationCheck.h"

#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace VideoEducationCheck;

namespace {
// Given when the request fails and also when the title is empty, as the first row of the rules
// table shows.
const QString kLookupFailed = "Couldn't look this video up. If it's for class, add it in Focus › Videos for this session.";
const QString kUnsure = "Couldn't tell it's for school. If it is, add it in Focus › Videos for this session.";

class VideoCheck : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its server.
        ASSERT_TRUE(server.start());
        qputenv("SARVEL_VIDEO_LOOKUP_URL", server.baseUrl().toString().toUtf8());
    }
    void TearDown() override
    {
        // One test lowers this to 200 ms; left that way, later tests could time out on a slow
        // reply.
        lookUpTimeoutMs = 6000;
        qunsetenv("SARVEL_VIDEO_LOOKUP_URL");
        SarvelTest::TearDown();
    }
    // Runs the event loop until the verdict arrives or 10 s pass, and returns nothing in the
    // second case. That is longer than the 6 s look-up limit, so a look-up that times out still
    // comes back as a verdict.
    std::optional<Verdict> run(const QString &link, const QString &goal = {})
    {
        std::optional<Verdict> got;
        QObject context;
        check(link, goal, judge, &context, [&](const Verdict &v) { got = v; });
        (void)QTest::qWaitFor([&] { return got.has_value(); }, 10000);
        return got;
    }
    void answer(const QByteArray &body, int status = 200, int delayMs = 0)
    {
        server.on("GET", "/oembed", {status, body, {{"Content-Type", "application/json"}}, delayMs});
    }

    HttpTestServer server;
    AIJudge judge; // none: the keyword rules decide
};

TEST(VideoRules, Table)
{
    struct Case
    {
        QString title, channel;
        bool educational;
        QString reason;
    };
    // The rows also fix the order of the rules. An entertainment word beats a study word
    // ("Minecraft calculus") and a known channel ("VLOG" from Khan Academy), and case is ignored.
    // A channel name matches on whole words: "TED" counts, "Tedious Gaming" doesn't, and "Amoeba
    // Sisters Official" passes with its extra word.
    const Case cases[] = {
        {"", "Khan Academy", false, kLookupFailed},
        {"Minecraft calculus speedrun", "", false, "Looks like entertainment (\"minecraft\")."},
        {"My day VLOG", "Khan Academy", false, "Looks like entertainment (\"vlog\")."},
        {"Derivatives", "Khan Academy", true, "Khan Academy is an education channel."},
        {"Ideas worth spreading", "TED", true, "TED is an education channel."},
        {"Ideas worth spreading", "Tedious Gaming", false, kUnsure},
        {"Photosynthesis", "Amoeba Sisters Official", true, "Amoeba Sisters Official is an education channel."},
        {"World History Review", "", true, "The title looks like a lesson or study video."},
        {"Everything before the test: AP", "", true, "The title looks like a lesson or study video."},
        {"Weekly recap show", "", true, "The title looks like a lesson or study video."},
        {"Cat sleeping", "Random", false, kUnsure},
    };
    for (const Case &c : cases) {
        const Verdict v = rules(c.title, c.channel);
        EXPECT_EQ(v.isEducational, c.educational) << qPrintable(c.title);
        EXPECT_EQ(v.reason, c.reason) << qPrintable(c.title);
        // An empty title is reported as no title, not as an empty string.
        EXPECT_EQ(v.title, c.title.isEmpty() ? std::nullopt : std::optional<QString>(c.title));
    }
}

TEST_F(VideoCheck, RefusalsWithoutAnyRequest)
{
    for (const char *link :
         {"https://www.youtube.com/@channel", "https://www.youtube.com/playlist?list=PL123456789012", "not a link at all"})
        EXPECT_EQ(run(link)->reason, QStringLiteral("That isn't a YouTube video link.")) << link;
    // The second callable is null, so a Shorts link has to be settled before anything tries to ask
    // the AI.
    judge = AIJudge{[] { return true; }, nullptr};
    // One Shorts link anywhere refuses the whole text, even after a good link as in the third
    // case, and the path matches in capitals too.
    for (const char *link : {"https://www.youtube.com/shorts/abcdefghijk", "https://www.youtube.com/SHORTS/abcdefghijk",
                             "https://youtu.be/abcdefghijk and https://youtube.com/shorts/ABCDEFGHIJK"})
        EXPECT_EQ(*run(link), (Verdict{false, std::nullopt, "Shorts aren't allowed during a focus session."})) << link;
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(VideoCheck, LooksUpTheFirstVideo)
{
    answer(R"({"title":"Calculus 1 Lecture 1","author_name":"Professor Leonard","type":"video"})");
    // Only the first link is looked up, and its list=PL1 part is dropped: the request asks about
    // v=dQw4w9WgXcQ alone.
    const auto v = run("see https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PL1 and https://youtu.be/AAAAAAAAAAA");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, (Verdict{true, QString("Calculus 1 Lecture 1"), "Professor Leonard is an education channel."}));
    ASSERT_EQ(server.requests().size(), 1);
    const QUrlQuery q(QString::fromUtf8(server.requests().first().query));
    // The watch address is built on the test server's base too, because the override replaces the
    // host in both places.
    QUrl watch = server.baseUrl();
    watch.setPath("/watch");
    watch.setQuery("v=dQw4w9WgXcQ");
    // The address travels percent-encoded inside the query, so it must be fully decoded before
    // comparing.
    EXPECT_EQ(q.queryItemValue("url", QUrl::FullyDecoded), watch.toString());
    EXPECT_EQ(q.queryItemValue("format"), QStringLiteral("json"));
    EXPECT_EQ(q.queryItems().first().first, QStringLiteral("url"));
}

TEST_F(VideoCheck, LookUpPaths)
{
    // No author: no channel rule, study words still count; titles are cut to 200 characters.
    answer("{\"title\":\"Biology notes " + QByteArray(300, 'x') + "\"}");
    // The title sent is 14 + 300 = 314 characters long, well past the cut.
    auto v = run("https://youtu.be/dQw4w9WgXcQ");
    EXPECT_TRUE(v->isEducational);
    EXPECT_EQ(v->title->size(), 200);

    // An empty object, an empty title, an error status with a good body, text that isn't JSON and
    // a title that isn't a string all end the same way, with no title in the verdict.
    for (const auto &[body, status] : {std::pair<QByteArray, int>{"{}", 200},
                                       {R"({"title":""})", 200},
                                       {R"({"title":"Lecture"})", 404},
                                       {"not json", 200},
                                       {R"({"title":3})", 200}}) {
        answer(body, status);
        EXPECT_EQ(*run("https://youtu.be/dQw4w9WgXcQ"), (Verdict{false, std::nullopt, kLookupFailed})) << body.constData();
    }

    lookUpTimeoutMs = 200; // stands for the 6 s limit
    // The reply comes after 2000 ms against a limit of 200, so its good title arrives too late to
    // count.
    answer(R"({"title":"Lecture"})", 200, 2000);
    EXPECT_EQ(run("https://youtu.be/dQw4w9WgXcQ")->reason, kLookupFailed);
}

TEST_F(VideoCheck, AIJudgementWinsAndFallsBackToRules)
{
    answer(R"({"title":"Minecraft redstone computer","author_name":"Someone"})");
    QString askedGoal;
    // Captured by reference, so each new value below changes what the same judge answers on the
    // next run.
    std::optional<AIAnswer> reply = AIAnswer{true, ""};
    judge = AIJudge{[] { return true; },
                    [&](const QString &, const QString &, const QString &goal, auto done) {
                        askedGoal = goal;
                        done(reply);
                    }};
    // The rules would refuse this title for "minecraft", but the AI's yes stands. Its empty reason
    // is replaced by a stock sentence, with a different one for a no further down.
    EXPECT_EQ(*run("https://youtu.be/dQw4w9WgXcQ", "Logic gates"),
              (Verdict{true, QString("Minecraft redstone computer"), "Looks like schoolwork."}));
    EXPECT_EQ(askedGoal, QStringLiteral("Logic gates"));
    reply = AIAnswer{false, "It is a game video."};
    EXPECT_EQ(run("https://youtu.be/dQw4w9WgXcQ")->reason, QStringLiteral("It is a game video."));
    reply = AIAnswer{false, ""};
    EXPECT_EQ(run("https://youtu.be/dQw4w9WgXcQ")->reason, QStringLiteral("Doesn't look like schoolwork."));
    reply = std::nullopt; // the request failed: the keyword rules decide
    EXPECT_EQ(run("https://youtu.be/dQw4w9WgXcQ")->reason, QStringLiteral("Looks like entertainment (\"minecraft\")."));

    // A failed look-up never reaches the AI.
    askedGoal.clear();
    answer("{}", 500);
    // The goal is "x" so that a call to the AI would leave askedGoal non-empty and be noticed.
    EXPECT_EQ(run("https://youtu.be/dQw4w9WgXcQ", "x")->reason, kLookupFailed);
    EXPECT_TRUE(askedGoal.isEmpty());
}

} // namespace
