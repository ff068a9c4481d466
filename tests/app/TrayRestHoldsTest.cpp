// What keeps the copy in the tray from resting, through the application's own wiring: the real
// services, the real views' engine host and the windows built from it, a loopback AI provider
// that holds its answer, and time stepped by the test.
#include "AppGraph.h"
#include "CheckInPanels.h"
#include "EventLoopWait.h"
#include "HttpTestServer.h"
#include "QmlEngineHost.h"
#include "TrayRester.h"
#include "VideoCheckWindow.h"

#include "account/AgeGate.h"
#include "account/CurrentAccount.h"
#include "ai/AITaskFormatter.h"
#include "foundation/WebScheduler.h"
#include "screentime/NowPlayingService.h"
#include "session/MeboAppStateManager.h"
#include "session/TrayRest.h"
#include "shield/CheckInWindowManager.h"
#include "shield/VideoCheckManager.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <functional>
#include <memory>

namespace {

class TrayRestHolds : public AppGraph
{
protected:
    void SetUp() override
    {
        // The panels draw without a GPU; nothing here looks at a frame.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        qunsetenv("SARVEL_REST_AFTER");
        ASSERT_TRUE(provider.start());
        qputenv("SARVEL_ANTHROPIC_URL", provider.baseUrl().toString().toUtf8());
        AppGraph::SetUp();
        if (HasFatalFailure())
            return;
        views = std::make_unique<QmlEngineHost>([] {
            auto *engine = new QQmlEngine();
            engine->addImportPath(QStringLiteral("qrc:/"));
            return engine;
        });
        checkInPanels = std::make_unique<CheckInPanels>(views.get(), services.checkIns, services.motion);
        videoCheck = std::make_unique<VideoCheckWindow>(views.get(), services.videoChecks);
        rester = std::make_unique<TrayRester>(services, views.get(), nullptr, &scheduler);
        // The test watches the decision; this process must never start afresh.
        QObject::disconnect(rester->policy(), &TrayRest::restDue, rester.get(), nullptr);
        due = std::make_unique<QSignalSpy>(rester->policy(), &TrayRest::restDue);
    }

    void TearDown() override
    {
        if (request)
            request->cancel();
        request.reset();
        due.reset();
        rester.reset();
        videoCheck.reset();
        checkInPanels.reset();
        views.reset();
        AppGraph::TearDown();
        qunsetenv("SARVEL_ANTHROPIC_URL");
    }

    // The main window was shown and closed: the views' engine was loaded and has gone again.
    void closedAfterUse()
    {
        views->acquire(&mainWindow);
        QSignalSpy gone(views.get(), &QmlEngineHost::engineDestroyed);
        views->release(&mainWindow);
        ASSERT_TRUE(gone.wait(30000));
    }

    // Waits until the last window of the views has gone and the engine with it.
    void waitForTheViewsToGo()
    {
        ASSERT_TRUE(waitUntil([this] { return !views->engine(); }, 15000)) << "a window of the views stayed";
    }

    // An adult account with a Claude key, and the provider holding its answers.
    void startAHeldAIRequest()
    {
        services.account->setUserID(QStringLiteral("acct-1"));
        services.ageGate->save(4, 1990);
        secrets.items.insert(qMakePair(AITaskFormatter::keyService(), services.ai->keyAccount()), QStringLiteral("sk-ant-test"));
        services.ai->setIsEnabled(true);
        HttpTestServer::Reply held;
        held.body = R"({"content":[{"type":"text","text":"Two reminders today."}]})";
        held.held = true;
        provider.on("POST", "/v1/messages", held);
        answered = false;
        request = services.ai->remindersDigest({}, QDateTime::currentDateTime(),
                                               [this](const AITaskFormatter::TextResult &) { answered = true; });
        ASSERT_TRUE(provider.waitForRequests(1, 10000)) << "the request never reached the provider";
        ASSERT_TRUE(waitUntil([this] { return provider.heldCount() == 1; }, 5000));
    }

    void answerTheAIRequest()
    {
        provider.release(0);
        ASSERT_TRUE(waitUntil([this] { return answered; }, 10000)) << "the answer never came back";
    }

    // A session the student started, ended and whose celebration they closed.
    void startASession() { services.state->startSession(QStringLiteral("Revise calculus"), 25, QString(), false); }
    void endTheSession()
    {
        services.state->completeSession(true);
        services.state->dismissCelebration();
    }

    ManualWebScheduler scheduler;
    HttpTestServer provider;
    // Stands for the main window as a user of the views' engine.
    QObject mainWindow;
    std::unique_ptr<QmlEngineHost> views;
    std::unique_ptr<CheckInPanels> checkInPanels;
    std::unique_ptr<VideoCheckWindow> videoCheck;
    std::unique_ptr<TrayRester> rester;
    std::unique_ptr<QSignalSpy> due;
    AIRequest request;
    bool answered = false;
};

// Each thing under way keeps the copy as it is for as long as it lasts; once it ends, the rest
// waits a whole new quiet minute, not what was left of the one it interrupted.
TEST_F(TrayRestHolds, EachConditionKeepsTheImageAndTheCountStartsAgainWhenItEnds)
{
    MeboAppStateManager *state = services.state;
    auto pause = [state] {
        state->requestStop(MeboAppStateManager::Pause);
        state->confirmPause(MeboAppStateManager::NeedBreak, QString());
    };
    const struct
    {
        const char *name;
        std::function<void()> begin;
        std::function<void()> end;
    } holds[] = {
        {"a session running", [this] { startASession(); }, [this] { endTheSession(); }},
        {"a session paused, its page shown",
         [this, pause] {
             startASession();
             pause();
         },
         [this] { endTheSession(); }},
        {"a session paused, the dashboard shown",
         [this, state, pause] {
             startASession();
             pause();
             state->setIsCountdownPresented(false);
         },
         [this] { endTheSession(); }},
        {"the intro before the session starts",
         [state] { state->startSession(QStringLiteral("Essay plan"), 25, QString(), true); }, [this] { endTheSession(); }},
        {"an AI request the provider holds", [this] { startAHeldAIRequest(); }, [this] { answerTheAIRequest(); }},
        {"media lowered while the assistant speaks", [this] { services.nowPlaying->duck(); },
         [this] { services.nowPlaying->unduck(false); }},
        {"a check-in panel open",
         [this] {
             services.checkIns->present();
             ASSERT_TRUE(checkInPanels->promptWindow() && checkInPanels->promptWindow()->isVisible());
         },
         [this] {
             services.checkIns->dismiss(false);
             waitForTheViewsToGo();
         }},
        {"the video check open",
         [this] {
             services.videoChecks->present(QStringLiteral("https://www.youtube.com/watch?v=abc"));
             ASSERT_TRUE(views->engine()) << "the video check was not built";
         },
         [this] {
             services.videoChecks->dismiss();
             waitForTheViewsToGo();
         }},
        // The main window's dialogs are its own: they go with it.
        {"the main window open, with its dialogs", [this] { views->acquire(&mainWindow); },
         [this] {
             views->release(&mainWindow);
             waitForTheViewsToGo();
         }},
    };

    for (const auto &hold : holds) {
        SCOPED_TRACE(hold.name);
        due->clear();
        closedAfterUse();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(rester->policy()->isCounting()) << "nothing else may hold before the condition";
        scheduler.advance(30);
        hold.begin();
        ASSERT_FALSE(HasFatalFailure());
        scheduler.advance(600);
        EXPECT_EQ(due->count(), 0) << "rested while it held";
        hold.end();
        ASSERT_FALSE(HasFatalFailure());
        scheduler.advance(59);
        EXPECT_EQ(due->count(), 0) << "the count went on from before the hold";
        scheduler.advance(1.5);
        EXPECT_EQ(due->count(), 1) << "no rest a whole quiet minute after it ended";
    }
}

} // namespace
