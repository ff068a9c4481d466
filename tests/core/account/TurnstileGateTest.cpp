#include "AuthFixture.h"

#include "account/TurnstileOverlayModel.h"

namespace {

class FakePage : public TurnstilePage
{
public:
    void loadHtml(const QString &html, const QUrl &baseUrl) override
    {
        loads.append(html);
        base = baseUrl;
    }
    void runScript(const QString &script) override { scripts.append(script); }
    QStringList loads;
    QUrl base;
    QStringList scripts;
};

struct Outcome
{
    bool done = false;
    TurnstileGate::Result result;
};

class TurnstileGateTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        qputenv("SARVEL_TURNSTILE_SITE_KEY", "  0x4AAAAkey\t");
        qputenv("SARVEL_TURNSTILE_URL", "https://challenges.example.com");
        qputenv("SARVEL_PRODUCT_URL", "https://sarvel.example");
    }
    void TearDown() override
    {
        qunsetenv("SARVEL_TURNSTILE_SITE_KEY");
        qunsetenv("SARVEL_TURNSTILE_URL");
        qunsetenv("SARVEL_PRODUCT_URL");
        SarvelTest::TearDown();
    }

    std::shared_ptr<Outcome> request()
    {
        auto o = std::make_shared<Outcome>();
        gate.token([o](TurnstileGate::Result r) {
            o->done = true;
            o->result = r;
        });
        return o;
    }

    void ready() { gate.handleMessage(QVariantMap{{"ready", true}}); }

    TurnstileGate gate{prefs()};
    FakePage page;
};

TEST_F(TurnstileGateTest, SiteKeyIsTrimmedAndBlankTurnsTheCheckOff)
{
    EXPECT_EQ(gate.siteKey(), std::optional<QString>("0x4AAAAkey"));
    for (const char *off : {"   ", "\t", ""}) {
        qputenv("SARVEL_TURNSTILE_SITE_KEY", off);
        EXPECT_FALSE(gate.siteKey()) << off;
    }
    qunsetenv("SARVEL_TURNSTILE_SITE_KEY");
    Waiter w;
    TurnstileGate::Result got{QString("x"), true};
    int pageWanted = 0;
    QObject::connect(&gate, &TurnstileGate::pageWanted, [&] { ++pageWanted; });
    gate.token([&](TurnstileGate::Result r) {
        got = r;
        w.fire();
    });
    ASSERT_TRUE(w.wait());
    EXPECT_FALSE(got.token);
    EXPECT_FALSE(got.failed);
    EXPECT_EQ(pageWanted, 0);
    EXPECT_FALSE(gate.hasPage());
}

TEST_F(TurnstileGateTest, PageCarriesTheKeyEscaped)
{
    const QString html = TurnstileGate::pageHtml(QStringLiteral("k\"</script><script>alert(1)//"));
    EXPECT_FALSE(html.contains("</script><script>alert"));
    EXPECT_TRUE(html.contains(
        R"(sitekey: ["k\"\u003c/script>\u003cscript>alert(1)//"][0], execution: 'execute', appearance: 'interaction-only', theme: 'dark',)"));
    EXPECT_TRUE(html.contains("https://challenges.example.com/turnstile/v0/api.js?render=explicit&amp;onload=sarvelReady"));
    EXPECT_TRUE(html.contains("function sarvelGetToken() { turnstile.reset(id); turnstile.execute(id); }"));
    EXPECT_TRUE(html.contains("html,body{margin:0;background:transparent;overflow:hidden}"));
}

TEST_F(TurnstileGateTest, RequestsWaitForReadyThenChallenge)
{
    gate.attachPage(&page);
    ASSERT_EQ(page.loads.size(), 1);
    EXPECT_EQ(page.base, QUrl("https://sarvel.example/"));
    auto first = request();
    auto second = request();
    EXPECT_EQ(gate.waitingForReady(), 2);
    EXPECT_TRUE(page.scripts.isEmpty());

    // ready=false changes nothing.
    gate.handleMessage(QVariantMap{{"ready", false}});
    EXPECT_EQ(gate.waitingForReady(), 2);

    ready();
    // The first starts its challenge, the second replaces it.
    EXPECT_TRUE(first->done);
    EXPECT_TRUE(first->result.failed);
    EXPECT_FALSE(second->done);
    EXPECT_EQ(page.scripts, QStringList({"sarvelGetToken()", "sarvelGetToken()"}));

    gate.handleMessage(QVariantMap{{"token", "tok-1"}, {"error", true}});
    ASSERT_TRUE(second->done);
    EXPECT_EQ(second->result.token, std::optional<QString>("tok-1"));

    // After ready, a request starts at once.
    auto third = request();
    EXPECT_EQ(page.scripts.size(), 3);
    gate.handleMessage(QVariantMap{{"token", QString(4097, 'a')}});
    gate.handleMessage(QVariantMap{{"token", QString()}});
    EXPECT_FALSE(third->done);
    gate.handleMessage(QVariantMap{{"token", QString(4096, 'a')}});
    ASSERT_TRUE(third->done);
    EXPECT_EQ(third->result.token->size(), 4096);
    EXPECT_EQ(page.loads.size(), 1);
}

TEST_F(TurnstileGateTest, ShowErrorAndTimeOut)
{
    gate.attachPage(&page);
    ready();
    QSignalSpy interaction(&gate, &TurnstileGate::needsInteractionChanged);
    gate.handleMessage(QVariantMap{{"show", true}});
    EXPECT_TRUE(gate.needsInteraction());
    gate.handleMessage(QVariantMap{{"token", "late"}}); // nothing pending: only hides the card
    EXPECT_FALSE(gate.needsInteraction());

    auto failing = request();
    gate.handleMessage(QVariantMap{{"show", true}});
    gate.handleMessage(QVariantMap{{"error", false}});
    ASSERT_TRUE(failing->done);
    EXPECT_TRUE(failing->result.failed);
    EXPECT_FALSE(gate.needsInteraction());

    auto slow = request();
    EXPECT_TRUE(gate.isRequestTimerActive());
    gate.handleMessage(QVariantMap{{"show", true}});
    gate.expirePendingRequest();
    ASSERT_TRUE(slow->done);
    EXPECT_TRUE(slow->result.failed);
    EXPECT_FALSE(gate.needsInteraction());
    EXPECT_FALSE(gate.hasPendingRequest());

    // Messages that fit no rule, and bodies that are not maps, are ignored.
    auto kept = request();
    gate.handleMessage(QVariantMap{{"other", 1}});
    gate.handleMessage(QVariant(QStringLiteral("token")));
    EXPECT_FALSE(kept->done);
    EXPECT_EQ(TurnstileGate::errorDescription(), "Couldn't confirm you're a person. Check your internet connection and try again.");
}

TEST_F(TurnstileGateTest, ReadyWaitIsLimitedAndAFailedLoadReloads)
{
    gate.attachPage(&page);
    auto offline = request();
    EXPECT_TRUE(gate.isReadyTimerActive());
    // The page could not load: whoever waits fails at once.
    gate.pageLoadFinished(false);
    ASSERT_TRUE(offline->done);
    EXPECT_TRUE(offline->result.failed);

    // The next request loads the page again.
    auto retry = request();
    EXPECT_EQ(page.loads.size(), 2);
    // The provider's script never reports ready: the limit fails the wait.
    gate.expireReadyWait();
    ASSERT_TRUE(retry->done);
    EXPECT_TRUE(retry->result.failed);

    auto third = request();
    EXPECT_EQ(page.loads.size(), 3);
    ready();
    gate.handleMessage(QVariantMap{{"token", "t"}});
    ASSERT_TRUE(third->done);
    EXPECT_EQ(third->result.token, std::optional<QString>("t"));
}

TEST_F(TurnstileGateTest, ViewGoneAndMadeAgain)
{
    int wanted = 0;
    QObject::connect(&gate, &TurnstileGate::pageWanted, [&] {
        ++wanted;
        gate.attachPage(&page);
    });
    auto first = request();
    EXPECT_EQ(wanted, 1);
    EXPECT_EQ(page.loads.size(), 1);
    ready();
    gate.detachPage(&page);
    ASSERT_TRUE(first->done);
    EXPECT_TRUE(first->result.failed);
    EXPECT_FALSE(gate.isReady());

    auto second = request();
    EXPECT_EQ(wanted, 2);
    EXPECT_EQ(page.loads.size(), 2);
    ready();
    gate.handleMessage(QVariantMap{{"token", "t2"}});
    EXPECT_EQ(second->result.token, std::optional<QString>("t2"));
}

TEST_F(TurnstileGateTest, NavigationPolicy)
{
    struct Case
    {
        QString url;
        bool mainFrame;
        bool hasTarget;
        bool allowed;
    };
    const Case cases[] = {
        {"https://sarvel.example/", true, true, true},
        {"about:blank", false, true, true},
        {"about:srcdoc", true, false, true},
        {"https://challenges.example.com/cdn-cgi/challenge", false, true, true},
        {"https://challenges.example.com/", true, true, false},
        {"https://other.example/", false, true, false},
        {"https://sarvel.example/elsewhere", true, true, false},
        {"https://challenges.example.com/popup", false, false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TurnstileGate::allowsNavigation(QUrl(c.url), c.mainFrame, c.hasTarget), c.allowed) << c.url.toStdString();
}

TEST_F(TurnstileGateTest, OverlayFollowsTheGate)
{
    TurnstileOverlayModel model(&gate);
    EXPECT_TRUE(model.isEnabled());
    EXPECT_FALSE(model.isShown());
    EXPECT_EQ(model.opacity(), 0.0);
    EXPECT_FALSE(model.acceptsClicks());
    QSignalSpy changed(&model, &TurnstileOverlayModel::changed);
    gate.attachPage(&page);
    gate.handleMessage(QVariantMap{{"show", true}});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.opacity(), 1.0);
    EXPECT_TRUE(model.acceptsClicks());
    EXPECT_EQ(model.caption(), "Quick check that you're a person");
    qunsetenv("SARVEL_TURNSTILE_SITE_KEY");
    EXPECT_FALSE(model.isEnabled());
    EXPECT_FALSE(model.isShown());
}

// The view layer lets go of a page it made for the check only once every request has ended: a
// token, an error, a time-out or a failed wait; never while another request waits or is pending.
TEST_F(TurnstileGateTest, SettledOnlyWhenNoRequestRemains)
{
    QSignalSpy settled(&gate, &TurnstileGate::settled);
    gate.attachPage(&page);
    auto first = request();
    auto second = request();
    ready(); // the second replaces the first, which fails
    ASSERT_TRUE(first->done);
    EXPECT_TRUE(first->result.failed);
    EXPECT_EQ(settled.count(), 0) << "the second request is still pending";
    gate.handleMessage(QVariantMap{{"token", "t"}});
    ASSERT_TRUE(second->done);
    EXPECT_EQ(settled.count(), 1);

    // A request asked again from inside the answer keeps the gate busy.
    gate.token([this](TurnstileGate::Result) { request(); });
    gate.handleMessage(QVariantMap{{"token", "t2"}});
    EXPECT_EQ(settled.count(), 1);
    EXPECT_TRUE(gate.hasPendingRequest());
    gate.handleMessage(QVariantMap{{"error", true}});
    EXPECT_EQ(settled.count(), 2);

    auto lapsed = request();
    gate.expirePendingRequest();
    ASSERT_TRUE(lapsed->done);
    EXPECT_EQ(settled.count(), 3);

    // A page that never loads: the wait's limit ends the waiters, and that settles too.
    gate.detachPage(&page);
    auto waiting = request();
    EXPECT_EQ(settled.count(), 3);
    gate.expireReadyWait();
    ASSERT_TRUE(waiting->done);
    EXPECT_EQ(settled.count(), 4);
}

} // namespace
