// Intelligent Rephrase from the set-up card through the real AI client, against a loopback
// provider: the gates, the answer, the client's sentences, and cancels that leave no trace.
#include "../ai/AILoopback.h"
#include "StandInServices.h"
#include "SetupFixture.h"
#include "foundation/Preferences.h"

#include <QJsonArray>

namespace {

using FE = AITaskFormatter::FormatterError;
using Card = SessionSetupModel;

class RephraseThroughClient : public SetupTest, protected AILoopback
{
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        AILoopback::start(&clock);
        if (HasFatalFailure())
            return;
        formatter = std::make_unique<AITaskFormatter>(
            AITaskFormatter::Services{prefs(), &clock, &scheduler, gate.get(), keychain, *standInAccount()});
        client = std::make_unique<RephraseClient>(formatter.get());
    }
    void TearDown() override
    {
        client.reset();
        formatter.reset();
        AILoopback::stop();
        SetupTest::TearDown();
    }

    static HttpTestServer::Reply claude(const QByteArray &text, bool held = false)
    {
        const QJsonObject part{{"type", "text"}, {"text", QString::fromUtf8(text)}};
        return json(200, QJsonDocument(QJsonObject{{"content", QJsonArray{part}}}).toJson(), held);
    }

    // The user text of the `i`-th request.
    QString sentGoalMessage(int i) const
    {
        return bodyOf(server.requests().at(i)).value("messages").toArray().first().toObject().value("content").toString();
    }

    std::unique_ptr<AITaskFormatter> formatter;
    std::unique_ptr<RephraseClient> client;
};

TEST_F(RephraseThroughClient, GatesStopTheRequestInOrderAndOfferSettings)
{
    // Each case fails every gate after the one expected, so the first failing gate wins.
    struct Case
    {
        const char *name;
        bool enabled;
        std::optional<AgeGate::Birth> birth;
        std::optional<QString> key;
        QString notice;
        bool offersSettings;
    };
    const Case cases[] = {
        {"switch off", false, std::nullopt, std::nullopt, "Intelligent Rephrase is turned off in Settings.", true},
        {"no birth date", true, std::nullopt, std::nullopt, "Enter your date of birth in Settings to use AI features.", true},
        {"under 18", true, AgeGate::Birth{3, 2010}, std::nullopt, "AI features are for people 18 and older.", false},
        {"no key", true, AgeGate::Birth{4, 1990}, std::nullopt,
         "Add a Claude, ChatGPT or Gemini API key in Settings to use Intelligent Rephrase.", true},
        {"a key of no known form", true, AgeGate::Birth{4, 1990}, QStringLiteral("short"),
         QString::fromUtf8("That doesn't look like a Claude (sk-ant-\u2026), ChatGPT (sk-\u2026) or Gemini (Google AI Studio) key."),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        secrets.items.clear();
        if (c.key)
            storeKey(*c.key);
        AgeGate age(&clock, Preferences::standard(), standInAccount(), nullptr);
        if (c.birth)
            age.save(c.birth->month, c.birth->year);
        AITaskFormatter caseFormatter({prefs(), &clock, &scheduler, &age, keychain, *standInAccount()});
        caseFormatter.setIsEnabled(c.enabled);
        RephraseClient caseClient(&caseFormatter);

        auto card = makeCard(&caseClient);
        card->setManualGoal("essay");
        card->rephrase();
        EXPECT_TRUE(card->isRephrasing()); // never answered inside the click
        ASSERT_TRUE(waitUntil([&] { return !card->isRephrasing(); }));
        EXPECT_EQ(card->rephraseErrorText(), c.notice);
        EXPECT_EQ(card->rephraseErrorOffersSettings(), c.offersSettings);
        EXPECT_EQ(card->manualGoal(), "essay");
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(RephraseThroughClient, TheAnswerReplacesTheGoalAndTheContextIsSent)
{
    storeKey("sk-ant-test");
    server.on("POST", "/v1/messages", claude("Goal: \"Draft the intro paragraph of the history essay\"\nextra line"));
    Canvas *c = linkedCanvas();
    c->setAssignments({assignment("1", "Lab report", "Chemistry")});
    auto card = makeCard(client.get());
    QSignalSpy focus(card.get(), &Card::focusGoalFieldRequested);
    card->setManualGoal("  history essay  ");
    card->setDurationFromSlider(50);
    card->setSelectedWorkspaceApp("Xcode");
    card->rephrase();
    card->rephrase(); // a second press while the first runs is ignored
    card->setDurationFromSlider(90); // the context was taken at the press
    ASSERT_TRUE(waitUntil([&] { return !card->isRephrasing(); }));
    EXPECT_EQ(card->manualGoal(), "Draft the intro paragraph of the history essay");
    EXPECT_FALSE(card->hasRephraseError());
    EXPECT_EQ(focus.count(), 1);
    ASSERT_EQ(server.requests().size(), 1);
    const QString sent = sentGoalMessage(0);
    EXPECT_TRUE(sent.startsWith("Goal: history essay\nSession length: 50 minutes\nWorking in: Xcode\n")) << qPrintable(sent);
    EXPECT_TRUE(sent.contains("- Lab report (Chemistry)")) << qPrintable(sent);
    EXPECT_EQ(bodyOf(server.requests().at(0)).value("max_tokens").toInt(), 400);
}

TEST_F(RephraseThroughClient, ProviderFailuresShowTheClientsSentence)
{
    storeKey("sk-ant-test");
    struct Case
    {
        int status;
        QByteArray body;
        bool retried; // a busy or failing server is asked once more a second later
        QString notice;
        bool offersSettings;
    };
    const Case cases[] = {
        {401, R"({"error":{"message":"invalid x-api-key"}})", false, "Claude rejected the API key. Check it in Settings.", true},
        {529, R"({"error":{"message":"Overloaded"}})", true, "Claude is busy right now (error 529). Try again in a moment.", false},
        {500, R"({"error":{"message":"Internal"}})", true, "Claude had a problem (error 500). Try again in a moment.", false},
        {200, R"({"content":[{"type":"text","text":"UNCLEAR: no subject"}]})", false,
         QString::fromUtf8(
             "Couldn't tell what that goal is about. Add the subject or task, like \u201Cmath homework\u201D or \u201Chistory essay\u201D."),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        server.on("POST", "/v1/messages", json(c.status, c.body));
        auto card = makeCard(client.get());
        card->setManualGoal("stuff");
        card->rephrase();
        if (c.retried) {
            ASSERT_TRUE(waitForTimerIn(1.0));
            scheduler.advance(1);
        }
        ASSERT_TRUE(waitUntil([&] { return !card->isRephrasing(); }));
        EXPECT_EQ(card->rephraseErrorText(), c.notice);
        EXPECT_EQ(card->rephraseErrorOffersSettings(), c.offersSettings);
        EXPECT_EQ(card->manualGoal(), "stuff");
    }
}

TEST_F(RephraseThroughClient, LeavingTheCardCancelsAndALateAnswerForTheOldTextIsDropped)
{
    storeKey("sk-ant-test");
    server.on("POST", "/v1/messages", claude("Answer for the first goal", true));
    auto card = makeCard(client.get());
    card->setManualGoal("first goal");
    card->rephrase();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(scheduler.pendingCount(), 1); // the request's time-out
    card->disappeared();
    EXPECT_EQ(scheduler.pendingCount(), 0); // the request itself was ended, not only ignored
    EXPECT_FALSE(card->isRephrasing());
    EXPECT_FALSE(card->hasRephraseError()); // a cancel is no failure

    // The card comes back; the student types on and asks again.
    server.on("POST", "/v1/messages", claude("Answer for the second goal", true));
    card->setManualGoal("second goal");
    card->rephrase();
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(sentGoalMessage(1).section('\n', 0, 0), "Goal: second goal");
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 2; }));
    server.release(0); // the first request was ended, so its answer reaches no one
    server.release(0);
    ASSERT_TRUE(waitUntil([&] { return !card->isRephrasing(); }));
    EXPECT_EQ(card->manualGoal(), "Answer for the second goal");
    EXPECT_FALSE(card->hasRephraseError());

    // A card that is gone while its request runs: the answer finds nothing to change.
    server.on("POST", "/v1/messages", claude("Too late", true));
    card->setManualGoal("third goal");
    card->rephrase();
    ASSERT_TRUE(server.waitForRequests(3));
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(scheduler.pendingCount(), 1);
    card.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0);
    server.release(0);
    QCoreApplication::processEvents();
}

} // namespace
