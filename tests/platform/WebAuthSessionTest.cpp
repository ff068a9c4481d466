/*
 * Runs a browser step to each of its endings (callback, cancel, replacement, time-out, a browser
 * that does not open) and checks that its completion is called once, with the right outcome. The
 * fixture puts a hand-run limit into the fake session, so a ten-minute wait passes in no time.
 * Starting a step records a limit in it, and ending the step must mark that limit stopped. A
 * completion that fires twice shows up as a count above one.
 */
#include "FakeWebAuthSession.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A wait limit that runs only when the test says the time has passed.
struct ManualLimit
{
    struct Pending
    {
        std::chrono::milliseconds limit;
        std::function<void()> expired;
        bool stopped = false;
    };
    std::vector<std::shared_ptr<Pending>> started;

    WebAuthSession::LimitTimer timer()
    {
        // The returned function holds this object's address, so the object must stay in place for
        // as long as a session can start limits through it.
        return [this](std::chrono::milliseconds limit, std::function<void()> expired) {
            auto p = std::make_shared<Pending>(Pending{limit, std::move(expired)});
            started.push_back(p);
            // Stopping only sets a flag; the entry stays in the list, so a test can still look at
            // it after its step has ended.
            return std::function<void()>([p] { p->stopped = true; });
        };
    }
    // Time passes for every limit still running.
    void pass()
    {
        // Loops over a copy because an expiry may start another step, which would grow the list in
        // mid-loop. The entries themselves are shared, so one stopped by an earlier expiry is
        // still skipped.
        for (const auto &p : std::vector(started))
            if (!p->stopped)
                p->expired();
    }
};

struct Ending
{
    int count = 0;
    std::optional<QUrl> callback;
    bool cancelled = false;
    WebAuthSession::Completion completion()
    {
        // Writes into this object, so the step has to end before the test's local variable goes;
        // the session, a fixture member, outlives it.
        return [this](std::optional<QUrl> url, bool c) {
            ++count;
            callback = url;
            cancelled = c;
        };
    }
};

class WebAuthSessionTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        browser.setLimitTimer(limit.timer());
    }
    // Declared before the session so that it is destroyed after it: the session's timer function
    // points here.
    ManualLimit limit;
    FakeWebAuthSession browser;
};

TEST_F(WebAuthSessionTest, NewStepEndsTheWaitingOneAsCancelled)
{
    Ending first, second;
    browser.start(QUrl("https://a.example/1"), "sarvel", first.completion());
    browser.start(QUrl("https://a.example/2"), "sarvel", second.completion());
    EXPECT_EQ(first.count, 1);
    EXPECT_TRUE(first.cancelled);
    EXPECT_FALSE(first.callback);
    EXPECT_EQ(second.count, 0);
    ASSERT_FALSE(limit.started.empty());
    EXPECT_TRUE(limit.started.front()->stopped) << "the replaced step's limit still runs";

    EXPECT_TRUE(browser.handleCallback(QUrl("sarvel://done?code=1")));
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(second.callback, QUrl("sarvel://done?code=1"));
    EXPECT_EQ(first.count, 1);
}

TEST_F(WebAuthSessionTest, AbandonedPageTimesOutAfterTenMinutes)
{
    Ending ending;
    browser.start(QUrl("https://a.example/1"), "sarvel", ending.completion());
    ASSERT_EQ(limit.started.size(), 1u);
    EXPECT_EQ(limit.started.front()->limit, std::chrono::minutes(10));
    limit.pass();
    EXPECT_EQ(ending.count, 1);
    EXPECT_FALSE(ending.callback);
    EXPECT_FALSE(ending.cancelled) << "a time-out is told apart from a cancel";
    EXPECT_FALSE(browser.hasPendingStep());
    // A callback that comes after the time-out completes nothing.
    EXPECT_FALSE(browser.handleCallback(QUrl("sarvel://done?code=1")));
    EXPECT_EQ(ending.count, 1);
}

TEST_F(WebAuthSessionTest, EndedStepsStopTheirLimit)
{
    struct Case
    {
        const char *name;
        std::function<void()> end;
        bool cancelled;
    };
    const QList<Case> cases = {
        {"callback", [this] { browser.handleCallback(QUrl("sarvel://x?code=1")); }, false},
        {"cancel", [this] { browser.cancel(); }, true},
    };
    for (const Case &c : cases) {
        Ending ending;
        browser.start(QUrl("https://a.example/1"), "sarvel", ending.completion());
        c.end();
        // The list grows with each case, so the current step's limit is the last one.
        EXPECT_TRUE(limit.started.back()->stopped) << c.name;
        limit.pass();
        EXPECT_EQ(ending.count, 1) << c.name;
        EXPECT_EQ(ending.cancelled, c.cancelled) << c.name;
    }
}

TEST_F(WebAuthSessionTest, BrowserThatDoesNotOpenFailsOnTheNextTurnWithoutALimit)
{
    browser.browserOpens = false;
    Ending ending;
    browser.start(QUrl("https://a.example/1"), "sarvel", ending.completion());
    EXPECT_EQ(ending.count, 0);
    EXPECT_TRUE(limit.started.empty());
    QEventLoop loop;
    // Gives the failure a single short run of the loop; a completion that came later would leave
    // the count at 0.
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(ending.count, 1);
    EXPECT_FALSE(ending.cancelled);
}

} // namespace
