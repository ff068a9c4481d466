// The keys of the session's layers as a student presses them, in the signed-in shell over the
// real session state, on a real X server with a window manager: Escape under the commitment gate,
// the set-up modal and its link sheet, the blocked-apps sheet and its opener, the focus page of a
// session restored after a restart, and the window's layers as one stack (with the check-in's
// window in it) that alone answers Escape, Return and Tab. Run by the "session_keys_screens_xvfb"
// test; skipped in the plain offscreen run. The pictures are kept where
// SARVEL_SESSION_KEYS_SHOT_DIR points.
#include "CheckInPanels.h"
#include "QmlEngineHost.h"
#include "ScreenshotChecks.h"
#include "SignedInGate.h"
#include "UpdateSite.h"

#include "assistant/AssistantPageModel.h"
#include "design/IntroCover.h"
#include "design/MotionPreference.h"
#include "guards/SessionGuards.h"
#include "home/DashboardModel.h"
#include "session/AppCommands.h"
#include "session/MeboAppStateManager.h"
#include "settings/AccountSecurityCardModel.h"
#include "setup/SessionSetupModel.h"
#include "shield/CheckInWindowManager.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPointer>
#include <QSet>

class SessionKeysScreens : public ScreenshotTest
{
protected:
    SessionKeysScreens() : ScreenshotTest("SARVEL_SESSION_KEYS_SHOTS", "SARVEL_SESSION_KEYS_SHOT_DIR") {}

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        shell = std::make_unique<SignedInGate>(prefs());
        session = shell->session.get();
        // The account's own state follows the activation, as in the application.
        shell->gate->activation().bind(QStringLiteral("appState"), [this](const QString &id) { session->activateAccount(id); });
        IntroCover::shared()->setIsActive(false);
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        session->resetTimer();
        session->setIsSessionSetupPresented(false);
        session->setIsCountdownPresented(false);
        shell.reset();
        ScreenshotTest::TearDown();
    }

    void signIn() { shell->signIn(); }
    // The signed-in shell in an active window of `size`, shown whole, with the menu commands'
    // keys as the main window has them.
    void loadShell(QSize size = {1140, 740})
    {
        load("AuthGate { anchors.fill: parent }\nAppShortcuts {}", size);
        ASSERT_TRUE(settleUntil([this] { return named("authGate") && named("authGate")->property("screenShown").toBool(); }, 60000))
            << "the shell never showed itself";
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void press(const QString &keys) { pressKeys(keys); }
    // Clicks the middle of the named item with the X server's pointer, as a mouse would.
    void click(const char *name)
    {
        QQuickItem *item = named(name);
        ASSERT_TRUE(item && item->isVisible()) << name;
        clickAt(window->mapToGlobal(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint()));
    }
    QQuickItem *focused() const { return window ? window->activeFocusItem() : nullptr; }
    bool popupOpen(const char *name) const
    {
        QObject *popup = window->findChild<QObject *>(QLatin1String(name));
        return popup && popup->property("opened").toBool();
    }

    std::unique_ptr<SignedInGate> shell;
    SharedSession *session = nullptr;
};

// Pause → reason prompt → File › Quit: the quit gate stands over the prompt. Escape withdraws
// the quit and leaves the prompt; Return under the gate confirms nothing; a second Escape closes
// the prompt with the timer still running.
TEST_F(SessionKeysScreens, EscapeUnderTheCommitmentGate)
{
    signIn();
    session->setIsCommitmentModeOn(true);
    session->startFocus(QStringLiteral("Finish the history essay"), 45, false);
    session->setIsCountdownPresented(false);
    ASSERT_NO_FATAL_FAILURE(loadShell());

    // Focus › Pause Focus, through the gate's wait, and its "Pause".
    AppCommands::shared()->trigger(QStringLiteral("focus.toggleTimer"));
    ASSERT_TRUE(settleUntil([&] { return rectOf("confirmStop").isValid(); }, 30000));
    for (int i = 0; i < 10; ++i)
        session->guards.gate()->tick();
    ASSERT_TRUE(session->guards.gate()->isReady());
    // The card where it comes to rest: a click aimed while it still grows may land beside "Pause".
    QQuickItem *gateCard = named("commitmentGateCard");
    ASSERT_TRUE(gateCard && settleUntilStill(gateCard->parentItem())) << "the gate did not finish coming in";
    ASSERT_NO_FATAL_FAILURE(click("confirmStop"));
    ASSERT_TRUE(settleUntil([&] { return session->guards.moment() == SessionGuards::Layer::Pause; }, 30000));
    QQuickItem *prompt = waitForItem("pauseReasonView");
    ASSERT_TRUE(prompt);
    prompt->setProperty("reason", QStringLiteral("Interrupted"));

    // File › Quit: held back by the gate, over the prompt.
    AppCommands::shared()->trigger(QStringLiteral("file.quit"));
    ASSERT_TRUE(settleUntil([&] { return session->guards.gate()->isShown(); }, 30000));
    ASSERT_EQ(session->guards.topLayer(), SessionGuards::Layer::Gate);
    settleFor(400);
    shoot(QStringLiteral("gate-over-pause-prompt"), 0);

    // Return belongs to no one beneath the gate: the chosen reason is not confirmed.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Return")));
    settleFor(300);
    EXPECT_TRUE(session->isTimerActive()) << "Return under the gate confirmed the pause beneath it";
    EXPECT_TRUE(session->guards.gate()->isShown());

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
    EXPECT_TRUE(settleUntil([&] { return !session->commitmentRequest().has_value(); }, 30000))
        << "Escape did not withdraw the quit held back by the gate";
    EXPECT_EQ(session->guards.moment(), SessionGuards::Layer::Pause) << "the prompt beneath the gate went with it";
    EXPECT_TRUE(session->isTimerActive());

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
    EXPECT_TRUE(settleUntil([&] { return session->guards.moment() == SessionGuards::Layer::Empty; }, 30000)) << "Escape did not close the prompt";
    EXPECT_TRUE(session->isTimerActive()) << "Escape on the prompt paused the session";
}

// The set-up modal over the dashboard: "Link Canvas" opens the link sheet, Escape closes it and
// leaves the modal; after the sheet has been open (twice), Escape closes the modal.
TEST_F(SessionKeysScreens, SetupModalLinkSheetAndEscape)
{
    signIn();
    session->setSelectedTab(QStringLiteral("dashboard"));
    ASSERT_NO_FATAL_FAILURE(loadShell());
    session->setIsSessionSetupPresented(true);
    QQuickItem *form = waitForItem("setupCard");
    ASSERT_TRUE(form);
    ASSERT_TRUE(settleUntil([&] { return form->opacity() == 1.0; }, 30000));
    auto *card = qvariant_cast<SessionSetupModel *>(form->property("viewModel"));
    ASSERT_TRUE(card);
    // The student picks "Canvas Assignment"; nothing is linked yet.
    card->setGoalSource(SessionSetupModel::canvasLabel);
    ASSERT_TRUE(settleUntil([&] { return rectOf("linkCanvasButton").isValid(); }, 30000));
    settleFor(300);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(click("linkCanvasButton"));
        ASSERT_TRUE(settleUntil([&] { return popupOpen("setupLinkSheet"); }, 30000)) << "the link sheet did not open";
        if (round == 0)
            shoot(QStringLiteral("setup-modal-link-sheet"), 0);

        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
        EXPECT_TRUE(settleUntil([&] { return !popupOpen("setupLinkSheet"); }, 30000)) << "Escape did not close the link sheet";
        EXPECT_TRUE(session->isSessionSetupPresented()) << "Escape on the sheet closed the modal too";
    }

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
    EXPECT_TRUE(settleUntil([&] { return !session->isSessionSetupPresented(); }, 30000))
        << "Escape no longer closes the modal after the link sheet was open";
}

// A click on the modal lands on the modal alone: "Link Canvas" over the dashboard's Habits box
// opens the link sheet and no metric card beneath (tap handlers beneath an item that took a
// click still see it).
TEST_F(SessionKeysScreens, ClicksOnTheSetupModalStayOnIt)
{
    signIn();
    session->setSelectedTab(QStringLiteral("dashboard"));
    ASSERT_NO_FATAL_FAILURE(loadShell());
    QQuickItem *page = named("page:dashboard");
    ASSERT_TRUE(page);
    // The boxes come from a Repeater: found through the item tree.
    const auto boxes = [&] {
        QList<QRectF> found;
        QList<QQuickItem *> queue{page};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            if (QByteArray(item->metaObject()->className()).startsWith("InteractiveAnnotationGlassBox"))
                found << item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            queue += item->childItems();
        }
        return found;
    };
    ASSERT_EQ(boxes().size(), 4);

    session->setIsSessionSetupPresented(true);
    QQuickItem *form = waitForItem("setupCard");
    ASSERT_TRUE(form);
    ASSERT_TRUE(settleUntil([&] { return form->opacity() == 1.0; }, 30000));
    qvariant_cast<SessionSetupModel *>(form->property("viewModel"))->setGoalSource(SessionSetupModel::canvasLabel);
    ASSERT_TRUE(settleUntil([&] { return rectOf("linkCanvasButton").isValid(); }, 30000));
    settleFor(300);
    // The modal stands in the middle and the boxes at the top: a taller window slides the button
    // over a box until a click can land inside both, whatever the rows above the button hold.
    QRectF over;
    for (int height = 740; height <= 900 && (over.width() < 8 || over.height() < 8); height += 10) {
        window->resize(1140, height);
        settleFor(300);
        const QRectF button = QRectF(rectOf("linkCanvasButton"));
        over = {};
        for (const QRectF &box : boxes())
            if (box.intersects(button))
                over = box.intersected(button);
    }
    ASSERT_TRUE(over.width() >= 8 && over.height() >= 8) << "no metric box lies under \"Link Canvas\" at any height";

    ASSERT_NO_FATAL_FAILURE(clickAt(window->mapToGlobal(over.center().toPoint())));
    ASSERT_TRUE(settleUntil([&] { return popupOpen("setupLinkSheet"); }, 30000)) << "the link sheet did not open";
    settleFor(300);
    EXPECT_EQ(page->property("expandedAnnotation").toInt(), int(DashboardAnnotationsModel::Metric::Empty)) << "the click opened a metric card beneath the modal";
}

// A session saved by an earlier run comes back running, and the focus page shows its session
// face at once: after a restart (the page made after the restore) and when the account's
// activation restores it under a focus page already on screen.
TEST_F(SessionKeysScreens, ARestoredSessionShowsTheSessionFace)
{
    // The earlier run: a session of account acct-2, saved as it runs; the process then ends
    // without a quit (a crash, a power-off or an update install).
    {
        MeboAppStateManager earlier(stateServices(Clock::system()));
        earlier.activateAccount(QStringLiteral("acct-2"));
        earlier.startFocus(QStringLiteral("Read chapter 4"), 25, false);
        ASSERT_TRUE(earlier.isTimerActive());
    }
    // A face is a loader: shown when it holds its face at full opacity.
    const auto faceShown = [this](const char *face) {
        QQuickItem *loader = named(face);
        return loader && loader->property("item").value<QQuickItem *>() && loader->opacity() == 1.0;
    };

    signIn();
    session->setSelectedTab(QStringLiteral("focus"));
    ASSERT_NO_FATAL_FAILURE(loadShell());
    ASSERT_TRUE(settleUntil([&] { return faceShown("setupFace"); }, 30000)) << "acct-1 has no session: the set-up face";

    // The account with the saved session is activated under the page.
    session->activateAccount(QStringLiteral("acct-2"));
    ASSERT_TRUE(session->isTimerActive()) << "the saved session was not restored";
    EXPECT_TRUE(settleUntil([&] { return faceShown("sessionFace"); }, 30000)) << "the restored session shows the set-up face";
    EXPECT_TRUE(settleUntil([&] { return !named("setupFace")->property("item").value<QQuickItem *>(); }, 30000))
        << "the set-up face stays after its fade";
    shoot(QStringLiteral("restored-session-focus-page"), 300);
    checkScreen({"Read chapter 4", "Pause Focus"});
}

// The countdown's "Choose blocked apps…": Tab reaches it and it wears the accent ring; Return
// opens the sheet, which has the keys; Escape closes it and the keys come back; Space opens it
// again and Return ("Done") closes it.
TEST_F(SessionKeysScreens, BlockedAppsSheetByTheKeyboard)
{
    signIn();
    session->startFocus(QStringLiteral("Finish the history essay"), 45, false);
    session->setIsCountdownPresented(true);
    ASSERT_NO_FATAL_FAILURE(loadShell());
    QQuickItem *opener = waitForItem("chooseBlockedApps");
    ASSERT_TRUE(opener);
    for (int i = 0; i < 60 && focused() != opener; ++i) {
        QQuickItem *before = focused();
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Tab")));
        ASSERT_TRUE(settleUntil([&] { return focused() != before; }, 30000)) << "Tab moved the keys nowhere";
    }
    ASSERT_EQ(focused(), opener) << "Tab never reaches \"Choose blocked apps…\"";
    // Reached by the keys, it comes into view inside the countdown's scroll.
    QQuickItem *scroll = named("countdownScroll");
    ASSERT_TRUE(scroll);
    const auto rectIn = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    EXPECT_TRUE(settleUntil([&] { return rectIn(scroll).contains(rectIn(opener)); }, 30000))
        << "the focused opener stays out of sight";
    QQuickItem *ring = named("chooseBlockedAppsFocus");
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isVisible());
    // The ring is the card's accent, not a grey stock outline.
    const QColor accent = opener->parentItem()->property("accent").value<QColor>();
    EXPECT_EQ(ring->property("borderColor").value<QColor>(), accent);
    EXPECT_GT(accent.saturationF(), 0.3);
    shoot(QStringLiteral("choose-blocked-apps-focused"), 300);

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Return")));
    ASSERT_TRUE(settleUntil([&] { return popupOpen("blockedAppsSheet"); }, 30000)) << "Return did not open the sheet";
    QObject *sheet = window->findChild<QObject *>(QStringLiteral("blockedAppsSheet"));
    EXPECT_TRUE(settleUntil([&] { return sheet->property("activeFocus").toBool(); }, 2000)) << "the sheet has no keys";
    shoot(QStringLiteral("blocked-apps-sheet"), 600);
    checkScreen({"Done", "Choose blocked apps\u2026"});

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
    EXPECT_TRUE(settleUntil([&] { return !popupOpen("blockedAppsSheet"); }, 30000)) << "Escape did not close the sheet";
    EXPECT_TRUE(settleUntil([&] { return focused() == opener; }, 2000)) << "the keys did not come back to the opener";

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("space")));
    ASSERT_TRUE(settleUntil([&] { return popupOpen("blockedAppsSheet"); }, 30000)) << "Space did not open the sheet";
    // The sheet's own sheet of apps to add: Escape closes it and leaves the blocked-apps sheet.
    ASSERT_TRUE(settleUntil([&] { return rectOf("addAppTile").isValid(); }, 30000));
    ASSERT_NO_FATAL_FAILURE(click("addAppTile"));
    ASSERT_TRUE(settleUntil([&] { return popupOpen("addBlockedAppPicker"); }, 30000));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
    EXPECT_TRUE(settleUntil([&] { return !popupOpen("addBlockedAppPicker"); }, 30000)) << "Escape did not close the apps to add";
    EXPECT_TRUE(popupOpen("blockedAppsSheet"));
    ASSERT_TRUE(settleUntil([&] { return sheet->property("activeFocus").toBool(); }, 2000)) << "the keys did not come back to the sheet";
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Return")));
    EXPECT_TRUE(settleUntil([&] { return !popupOpen("blockedAppsSheet"); }, 30000)) << "Return did not press \"Done\"";
}

// The window's layers as one stack, through the X server on the real window: for each pile of
// layers, Escape, Return, Tab and Shift+Tab reach the top one alone, and nothing beneath moves.
// The gate stands over the pause prompt, the prompt over sheets, the celebration over the page.
TEST_F(SessionKeysScreens, TheTopLayerAloneAnswersEachKey)
{
    signIn();
    session->setSelectedTab(QStringLiteral("focus"));
    ASSERT_NO_FATAL_FAILURE(loadShell());
    const auto within = [this](const char *name) {
        QQuickItem *top = named(name);
        QQuickItem *item = focused();
        return top && item && (top == item || top->isAncestorOf(item));
    };
    // A running session in the mode the row asks for, shown on `tab`, with its countdown or not.
    const auto running = [this](bool commitment, const QString &tab, bool countdown = false) {
        session->setIsCommitmentModeOn(commitment);
        if (!session->isTimerActive())
            session->startFocus(QStringLiteral("Finish the history essay"), 45, false);
        session->setSelectedTab(tab);
        session->setIsCountdownPresented(countdown);
        ASSERT_TRUE(session->isTimerActive());
    };
    // A layer has come when it stands whole on screen (its fade-in over); it has gone when
    // nothing of it is left.
    const auto gateShown = [this] {
        QQuickItem *card = named("commitmentGateCard");
        return card && card->parentItem()->opacity() == 1.0 && session->guards.gate()->isShown();
    };
    const auto momentShown = [this](const char *name) {
        QQuickItem *view = named(name);
        return view && view->parentItem() && view->parentItem()->opacity() == 1.0;
    };
    const auto gateUp = [&](const QString &keys) {
        ASSERT_NO_FATAL_FAILURE(press(keys));
        ASSERT_TRUE(settleUntil(gateShown, 30000)) << keys.toStdString() << " brought no gate";
        settleFor(300);
    };
    const auto gateGone = [&] {
        session->cancelCommitment();
        ASSERT_TRUE(settleUntil([&] { QQuickItem *card = named("commitmentGateCard"); return !card || !card->isVisible(); }, 30000));
    };
    const auto promptUp = [&] {
        ASSERT_TRUE(settleUntil([&] { return momentShown("pauseReasonView"); }, 30000));
        named("pauseReasonView")->setProperty("reason", QStringLiteral("Interrupted"));
        settleFor(300);
    };
    const auto momentsGone = [&] {
        ASSERT_TRUE(settleUntil([&] { return !named("pauseReasonView") && !named("sessionCelebrationView"); }, 30000));
    };
    QObject *historyModel = nullptr;
    const auto historyOpen = [&] { return historyModel && historyModel->property("historyOpen").toBool() && named("assistantHistoryPanel"); };

    QString tabBefore;
    QPointer<AccountSecurityCardModel> account;
    enum Key { Escape, Return, Tab, BackTab };
    const QStringList keyNames{"Escape", "Return", "Tab", "shift+Tab"};
    struct Row
    {
        const char *what;
        std::function<void()> arrange;
        // What the key did, and that nothing beneath the top layer moved.
        std::function<void(Key)> check;
        std::function<void()> tidy;
    };
    const QList<Row> rows{
        {"the gate alone",
         [&] {
             ASSERT_NO_FATAL_FAILURE(running(true, QStringLiteral("focus")));
             ASSERT_NO_FATAL_FAILURE(gateUp(QStringLiteral("ctrl+shift+p")));
         },
         [&](Key key) {
             if (key == Escape) {
                 EXPECT_TRUE(settleUntil([&] { return !session->commitmentRequest(); }, 30000)) << "Escape did not withdraw the pause";
             } else {
                 EXPECT_EQ(session->commitmentRequest(), MeboAppStateManager::Pause);
             }
             if (key == Tab || key == BackTab) {
                 EXPECT_EQ(focused(), named("keepFocusing")) << "Tab left the gate's controls";
             }
             EXPECT_TRUE(session->isTimerActive());
             EXPECT_EQ(session->guards.moment(), SessionGuards::Layer::Empty);
         },
         [&] { ASSERT_NO_FATAL_FAILURE(gateGone()); }},
        {"the gate over the pause prompt",
         [&] {
             ASSERT_NO_FATAL_FAILURE(running(true, QStringLiteral("focus")));
             session->performStop(MeboAppStateManager::Pause);
             ASSERT_NO_FATAL_FAILURE(promptUp());
             ASSERT_NO_FATAL_FAILURE(gateUp(QStringLiteral("ctrl+q")));
         },
         [&](Key key) {
             if (key == Escape) {
                 EXPECT_TRUE(settleUntil([&] { return !session->commitmentRequest(); }, 30000)) << "Escape did not withdraw the quit";
             } else {
                 EXPECT_EQ(session->commitmentRequest(), MeboAppStateManager::Quit);
             }
             if (key == Tab || key == BackTab) {
                 EXPECT_EQ(focused(), named("keepFocusing")) << "Tab left the gate's controls";
             }
             EXPECT_EQ(session->guards.moment(), SessionGuards::Layer::Pause) << "the prompt beneath moved";
             EXPECT_TRUE(session->isTimerActive()) << "the prompt beneath confirmed the pause";
         },
         [&] {
             ASSERT_NO_FATAL_FAILURE(gateGone());
             session->guards.keepFocusing();
             ASSERT_NO_FATAL_FAILURE(momentsGone());
         }},
        {"the gate with the History panel open",
         [&] {
             ASSERT_NO_FATAL_FAILURE(running(true, QStringLiteral("assistant")));
             ASSERT_TRUE(waitForItem("historyButton"));
             historyModel = window->findChild<AssistantPageModel *>();
             ASSERT_TRUE(historyModel);
             historyModel->setProperty("historyOpen", true);
             ASSERT_TRUE(settleUntil([&] { return historyOpen() && named("historySlot")->opacity() > 0.99; }, 30000))
                 << "the History panel did not open";
             ASSERT_NO_FATAL_FAILURE(gateUp(QStringLiteral("ctrl+shift+p")));
         },
         [&](Key key) {
             if (key == Escape) {
                 EXPECT_TRUE(settleUntil([&] { return !session->commitmentRequest(); }, 30000)) << "Escape did not withdraw the pause";
             } else {
                 EXPECT_EQ(session->commitmentRequest(), MeboAppStateManager::Pause);
             }
             if (key == Tab || key == BackTab) {
                 EXPECT_EQ(focused(), named("keepFocusing")) << "Tab left the gate's controls";
             }
             EXPECT_TRUE(historyOpen()) << "the History panel beneath closed";
             EXPECT_TRUE(session->isTimerActive());
         },
         [&] {
             ASSERT_NO_FATAL_FAILURE(gateGone());
             historyModel->setProperty("historyOpen", false);
             ASSERT_TRUE(settleUntil([&] { return !named("assistantHistoryPanel"); }, 30000));
         }},
        {"the pause prompt with a sheet open",
         [&] {
             // Settings › Sign Out Everywhere…: its question is a sheet over the page.
             ASSERT_NO_FATAL_FAILURE(running(false, QStringLiteral("settings")));
             // The page is made afresh on the way here: the card is the one page's, once it stands.
             ASSERT_TRUE(settleUntil(
                 [&] {
                     const auto cards = window->findChildren<AccountSecurityCardModel *>();
                     account = cards.size() == 1 ? cards.first() : nullptr;
                     return account && isStill(window.get());
                 },
                 20000));
             account->askSignOutEverywhere();
             ASSERT_TRUE(account->confirmingSignOutEverywhere());
             settleFor(300);
             // Focus › Pause Focus with commitment mode off: the prompt at once, over the sheet.
             ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+shift+p")));
             ASSERT_NO_FATAL_FAILURE(promptUp());
             shell->auth.calls.clear();
         },
         [&](Key key) {
             if (key == Escape) {
                 EXPECT_TRUE(settleUntil([&] { return session->guards.moment() == SessionGuards::Layer::Empty; }, 30000))
                     << "Escape did not close the prompt";
                 EXPECT_TRUE(session->isTimerActive()) << "Escape on the prompt paused the session";
             } else if (key == Return) {
                 EXPECT_TRUE(settleUntil([&] { return !session->isTimerActive(); }, 30000)) << "Return did not confirm the pause";
             } else {
                 EXPECT_EQ(session->guards.moment(), SessionGuards::Layer::Pause);
                 EXPECT_TRUE(within("pauseReasonView")) << "Tab left the prompt";
             }
             ASSERT_TRUE(account) << "the page beneath was made again";
             EXPECT_TRUE(account->confirmingSignOutEverywhere()) << "the sheet beneath closed";
             EXPECT_TRUE(shell->auth.calls.isEmpty()) << "the sheet beneath answered";
         },
         [&] {
             session->guards.keepFocusing();
             ASSERT_NO_FATAL_FAILURE(momentsGone());
             ASSERT_TRUE(account);
             account->answerSignOutEverywhere(false);
             settleFor(300);
             if (!session->isTimerActive())
                 session->toggleTimer();
         }},
        {"the celebration over the page",
         [&] {
             ASSERT_NO_FATAL_FAILURE(running(false, QStringLiteral("dashboard")));
             session->requestStop(MeboAppStateManager::End);
             ASSERT_TRUE(settleUntil([&] { return momentShown("sessionCelebrationView"); }, 30000));
             ASSERT_TRUE(settleUntil([&] { return named("sessionCelebrationView")->property("detailsShown").toBool(); }, 30000));
             settleFor(600);
         },
         [&](Key key) {
             if (key == Escape || key == Return) {
                 EXPECT_TRUE(settleUntil([&] { return !session->completedSession(); }, 30000)) << "the celebration did not close";
             } else {
                 EXPECT_TRUE(session->completedSession());
                 EXPECT_TRUE(within("sessionCelebrationView")) << "Tab left the celebration";
             }
             EXPECT_EQ(session->selectedTab(), tabBefore) << "the page beneath changed";
             EXPECT_FALSE(session->isSessionSetupPresented()) << "the page beneath took the key";
         },
         [&] {
             if (session->completedSession())
                 session->guards.closeCelebration(false);
             ASSERT_NO_FATAL_FAILURE(momentsGone());
         }},
    };
    for (const Row &row : rows) {
        for (const Key key : {Escape, Return, Tab, BackTab}) {
            SCOPED_TRACE(std::string(row.what) + ", " + keyNames[key].toStdString());
            ASSERT_NO_FATAL_FAILURE(row.arrange());
            tabBefore = session->selectedTab();
            if (key == Escape && std::string_view(row.what) == "the gate over the pause prompt")
                shoot(QStringLiteral("gate-over-pause-prompt-in-its-layer"), 0);
            ASSERT_NO_FATAL_FAILURE(press(keyNames[key]));
            settleFor(300);
            row.check(key);
            ASSERT_NO_FATAL_FAILURE(row.tidy());
        }
    }
}

// The set-up modal is a sheet of the page, not a popup: Tab and Shift+Tab go round its own
// controls and never reach the dashboard beneath, and Escape gives the keys back to the button
// that opened it.
TEST_F(SessionKeysScreens, TheSetupModalKeepsTabAndGivesTheKeysBack)
{
    signIn();
    session->setSelectedTab(QStringLiteral("dashboard"));
    ASSERT_NO_FATAL_FAILURE(loadShell());
    QQuickItem *opener = waitForItem("homeMainButton");
    ASSERT_TRUE(opener);
    ASSERT_TRUE(settleUntil([&] { return opener->isVisible() && isStill(window.get()); }, 20000));
    opener->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Return")));
    ASSERT_TRUE(settleUntil([&] { return session->isSessionSetupPresented(); }, 30000)) << "Return on Start Focus opened nothing";
    QQuickItem *form = waitForItem("setupCard");
    ASSERT_TRUE(form);
    ASSERT_TRUE(settleUntil([&] { return form->opacity() == 1.0 && isStill(window.get()); }, 20000));
    QQuickItem *modal = named("setupModalBackdrop")->parentItem();
    const auto inModal = [&] { return focused() && (focused() == modal || modal->isAncestorOf(focused())); };
    ASSERT_TRUE(inModal()) << "the modal has not the keys";

    for (const QString &key : {QStringLiteral("Tab"), QStringLiteral("shift+Tab")}) {
        QSet<QQuickItem *> reached;
        for (int i = 0; i < 14; ++i) {
            SCOPED_TRACE(key.toStdString() + " #" + std::to_string(i + 1));
            ASSERT_NO_FATAL_FAILURE(press(key));
            settleFor(150);
            ASSERT_TRUE(inModal()) << "Tab reached " << (focused() ? focused()->metaObject()->className() : "nothing")
                                   << " beneath the modal";
            reached << focused();
        }
        EXPECT_GE(reached.size(), 3) << "Tab did not move between the modal's controls";
    }

    // Where the keys are as Escape is pressed, for the message.
    QString at;
    for (QQuickItem *item = focused(); item; item = item->parentItem()) {
        at += QString::fromLatin1(item->metaObject()->className()) + QLatin1Char('(') + item->objectName() + QStringLiteral(") < ");
        if (at.size() > 400)
            break;
    }
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
    EXPECT_TRUE(settleUntil([&] { return !session->isSessionSetupPresented(); }, 30000))
        << "Escape did not close the modal, pressed on " << at.toStdString();
    EXPECT_TRUE(settleUntil([&] { return focused() == opener; }, 30000))
        << "the keys did not come back to Start Focus but went to "
        << (focused() ? focused()->metaObject()->className() : "nothing") << " "
        << (focused() ? focused()->objectName().toStdString() : std::string());
}

// The check-in is a window of its own and stands in the same stack, beneath the session's moments
// and the commitment gate. A pause asked for from outside the main window (the tray's panel)
// brings the gate, which takes the keyboard from the check-in; a check-in that comes while the
// gate stands leaves the keyboard to it; while the pause prompt stands over it, Return in the
// check-in checks nothing in, and does once the prompt has closed.
TEST_F(SessionKeysScreens, TheCheckInStandsBeneathTheSessionsLayers)
{
    signIn();
    session->setSelectedTab(QStringLiteral("focus"));
    ASSERT_NO_FATAL_FAILURE(loadShell());
    QmlEngineHost engines([] {
        auto *e = new QQmlEngine();
        e->addImportPath(QStringLiteral("qrc:/"));
        return e;
    });
    CheckInWindowManager *checkIns = CheckInWindowManager::shared();
    CheckInPanels panels(&engines, checkIns, MotionPreference::shared());
    const auto checkInGone = [&] {
        checkIns->dismiss(false);
        checkIns->orderOutAfterClose();
    };
    struct Tidy
    {
        std::function<void()> run;
        ~Tidy() { run(); }
    } tidy{[&] {
        checkInGone();
        session->cancelCommitment();
        session->guards.keepFocusing();
    }};
    // The check-in stands open on the screen, its controls shown whole.
    const auto checkInUp = [&] {
        checkIns->present();
        QQuickWindow *panel = panels.promptWindow();
        ASSERT_TRUE(panel);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        QQuickItem *controls = panel->findChild<QQuickItem *>(QStringLiteral("checkInControls"));
        ASSERT_TRUE(controls);
        ASSERT_TRUE(settleUntil([&] { return checkIns->isOpen() && controls->opacity() == 1.0; }, 30000)) << "the check-in did not open";
    };
    const auto gateShown = [this] {
        QQuickItem *card = named("commitmentGateCard");
        return card && card->parentItem()->opacity() == 1.0 && session->guards.gate()->isShown();
    };
    session->setIsCommitmentModeOn(true);
    session->startFocus(QStringLiteral("Finish the history essay"), 45, false);
    session->setIsCountdownPresented(false);
    ASSERT_TRUE(settleUntil([&] { return isStill(window.get()); }, 20000));

    {
        SCOPED_TRACE("a pause from the tray while the check-in has the keyboard");
        ASSERT_NO_FATAL_FAILURE(checkInUp());
        ASSERT_TRUE(QTest::qWaitForWindowActive(panels.promptWindow())) << "the check-in did not take the keyboard";
        session->requestStop(MeboAppStateManager::Pause);
        ASSERT_TRUE(settleUntil(gateShown, 30000));
        EXPECT_TRUE(settleUntil([&] { return window->isActive(); }, 30000)) << "the gate left the keyboard to the check-in beneath it";
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
        EXPECT_TRUE(settleUntil([&] { return !session->commitmentRequest(); }, 30000)) << "Escape did not withdraw the pause";
        EXPECT_TRUE(checkIns->isPresented()) << "the check-in beneath the gate went";
        checkInGone();
    }
    {
        SCOPED_TRACE("a check-in that comes while the gate stands");
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+shift+p")));
        ASSERT_TRUE(settleUntil(gateShown, 30000)) << "Focus › Pause Focus brought no gate";
        ASSERT_NO_FATAL_FAILURE(checkInUp());
        settleFor(500);
        EXPECT_TRUE(window->isActive()) << "the check-in took the keyboard from the gate";
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
        EXPECT_TRUE(settleUntil([&] { return !session->commitmentRequest(); }, 30000)) << "Escape did not withdraw the pause";
        EXPECT_TRUE(checkIns->isPresented());
        checkInGone();
    }
    {
        SCOPED_TRACE("Return in the check-in under the pause prompt");
        session->setIsCommitmentModeOn(false);
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("ctrl+shift+p")));
        ASSERT_TRUE(settleUntil([&] { return session->guards.moment() == SessionGuards::Layer::Pause; }, 30000));
        ASSERT_NO_FATAL_FAILURE(checkInUp());
        const int before = checkIns->lastProgress();
        // The student turns to the check-in.
        panels.promptWindow()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panels.promptWindow()));
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Right")));
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Return")));
        settleFor(300);
        EXPECT_TRUE(checkIns->isPresented()) << "Return checked in beneath the pause prompt";
        EXPECT_EQ(checkIns->lastProgress(), before);
        EXPECT_EQ(session->guards.moment(), SessionGuards::Layer::Pause);
        EXPECT_TRUE(session->isTimerActive());

        session->guards.keepFocusing();
        ASSERT_TRUE(settleUntil([&] { return session->guards.topLayer() == SessionGuards::Layer::CheckIn; }, 30000));
        ASSERT_TRUE(QTest::qWaitForWindowActive(panels.promptWindow()));
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Return")));
        EXPECT_TRUE(settleUntil([&] { return !checkIns->isPresented(); }, 30000)) << "Return did not check in once the prompt had closed";
        EXPECT_EQ(checkIns->lastProgress(), before + 5);
    }
}

// A layer that goes gives the keyboard back to the layer beneath it, in whichever window that one
// stands: with the check-in open and holding the keyboard, the commitment gate or the pause prompt
// comes and takes it to the main window; once it has gone, Right and Return reach the check-in
// again without a click.
TEST_F(SessionKeysScreens, TheCheckInGetsTheKeysBackWhenALayerAboveItGoes)
{
    signIn();
    session->setSelectedTab(QStringLiteral("focus"));
    ASSERT_NO_FATAL_FAILURE(loadShell());
    QmlEngineHost engines([] {
        auto *e = new QQmlEngine();
        e->addImportPath(QStringLiteral("qrc:/"));
        return e;
    });
    CheckInWindowManager *checkIns = CheckInWindowManager::shared();
    CheckInPanels panels(&engines, checkIns, MotionPreference::shared());
    struct Tidy
    {
        std::function<void()> run;
        ~Tidy() { run(); }
    } tidy{[&] {
        checkIns->dismiss(false);
        checkIns->orderOutAfterClose();
        session->cancelCommitment();
        session->guards.keepFocusing();
    }};
    session->startFocus(QStringLiteral("Finish the history essay"), 45, false);
    session->setIsCountdownPresented(false);
    ASSERT_TRUE(settleUntil([&] { return isStill(window.get()); }, 20000));

    struct Row
    {
        const char *what;
        bool commitment;
        // Brings the layer over the check-in (it stands whole once `up` holds).
        std::function<bool()> up;
    };
    const auto gateUp = [&] {
        QQuickItem *card = named("commitmentGateCard");
        return card && card->parentItem()->opacity() == 1.0 && session->guards.gate()->isShown();
    };
    const auto promptUp = [&] {
        QQuickItem *view = named("pauseReasonView");
        return view && view->parentItem() && view->parentItem()->opacity() == 1.0;
    };
    const QList<Row> rows{
        {"the commitment gate", true, gateUp},
        {"the pause prompt", false, promptUp},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        session->setIsCommitmentModeOn(row.commitment);
        checkIns->present();
        QQuickWindow *panel = panels.promptWindow();
        ASSERT_TRUE(panel);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        QQuickItem *controls = panel->findChild<QQuickItem *>(QStringLiteral("checkInControls"));
        ASSERT_TRUE(controls);
        ASSERT_TRUE(settleUntil([&] { return checkIns->isOpen() && controls->opacity() == 1.0; }, 30000))
            << "the check-in did not open";
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel)) << "the check-in did not take the keyboard";
        const int before = checkIns->lastProgress();

        // A pause asked for from the tray: the layer comes and takes the keyboard.
        session->requestStop(MeboAppStateManager::Pause);
        ASSERT_TRUE(settleUntil(row.up, 30000));
        ASSERT_TRUE(settleUntil([&] { return window->isActive(); }, 30000)) << "the layer left the keyboard to the check-in";
        // Escape withdraws it, from the main window.
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
        ASSERT_TRUE(settleUntil([&] { return session->guards.topLayer() == SessionGuards::Layer::CheckIn; }, 30000))
            << "Escape did not withdraw the layer";
        EXPECT_TRUE(session->isTimerActive());

        // No click: the keyboard is the check-in's again.
        EXPECT_TRUE(settleUntil([&] { return panel->isActive(); }, 30000)) << "the keyboard stayed on the main window";
        EXPECT_TRUE(settleUntil(
            [&] {
                QQuickItem *item = panel->activeFocusItem();
                return item && (item == controls || controls->isAncestorOf(item));
            },
            3000))
            << "the check-in's window has the keyboard, its controls not";
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Right")));
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Return")));
        EXPECT_TRUE(settleUntil([&] { return !checkIns->isPresented(); }, 30000)) << "Return did not reach the check-in";
        EXPECT_EQ(checkIns->lastProgress(), before + 5) << "Right did not reach the check-in";
        checkIns->dismiss(false);
        checkIns->orderOutAfterClose();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
}

// The update banner stands above the session's moments and the commitment gate, which are popups
// over the whole window: with each of them up, the banner is drawn as it was (its white words
// stay white, not dimmed behind the backdrop), its layer stands above the guard's, and a click on
// it reaches it while the gate keeps the keyboard.
TEST_F(SessionKeysScreens, TheUpdateBannerStandsAboveTheMomentsAndTheGate)
{
    HttpTestServer site;
    ASSERT_NO_FATAL_FAILURE(offerSignedUpdate(site, prefs()));
    struct Unset
    {
        ~Unset() { qunsetenv("SARVEL_UPDATE_SITE_URL"); }
    } unset;
    signIn();
    session->setSelectedTab(QStringLiteral("focus"));
    ASSERT_NO_FATAL_FAILURE(loadShell());
    QQuickItem *banner = waitForItem("updateBanner");
    ASSERT_TRUE(banner);
    ASSERT_TRUE(settleUntil([&] { return banner->isVisible() && banner->opacity() == 1.0 && isStill(window.get()); }, 20000))
        << "the update banner did not come";
    const QRect at = rectOf("updateBanner");
    ASSERT_FALSE(at.isEmpty());
    // The banner's white words: pixels near white inside it.
    const auto whiteIn = [&](const QImage &shot) {
        int count = 0;
        for (int y = at.top(); y <= at.bottom(); ++y)
            for (int x = at.left(); x <= at.right(); ++x)
                count += qGray(shot.pixel(x, y)) > 200;
        return count;
    };
    // A place of the page beneath the banner (the title strip beside it is the window's black),
    // which a guard's backdrop darkens.
    const QPoint beside(at.center().x(), at.bottom() + 40);
    const QImage alone = shoot(QStringLiteral("banner-alone"), 300);
    const int whiteAlone = whiteIn(alone);
    ASSERT_GT(whiteAlone, 100) << "the banner shows no words";

    QObject *bannerLayer = window->findChild<QObject *>(QStringLiteral("updateBannerLayer"));
    ASSERT_TRUE(bannerLayer);
    struct Row
    {
        const char *what;
        const char *layer;
        std::function<void()> arrange;
        std::function<bool()> shown;
        std::function<void()> tidy;
    };
    const auto viewShown = [this](const char *name) {
        QQuickItem *view = named(name);
        return view && view->parentItem() && view->parentItem()->opacity() == 1.0;
    };
    const QList<Row> rows{
        {"the commitment gate", "gateLayer",
         [&] {
             session->setIsCommitmentModeOn(true);
             session->startFocus(QStringLiteral("Finish the history essay"), 45, false);
             session->setIsCountdownPresented(false);
             session->requestStop(MeboAppStateManager::Pause);
         },
         [&] {
             QQuickItem *card = named("commitmentGateCard");
             return card && card->parentItem()->opacity() == 1.0;
         },
         [&] { session->cancelCommitment(); }},
        {"the pause prompt", "momentsLayer",
         [&] {
             session->setIsCommitmentModeOn(false);
             session->requestStop(MeboAppStateManager::Pause);
         },
         [&] { return viewShown("pauseReasonView"); }, [&] { session->guards.keepFocusing(); }},
        {"the celebration", "momentsLayer",
         [&] {
             session->setIsCommitmentModeOn(false);
             session->requestStop(MeboAppStateManager::End);
         },
         [&] { return viewShown("sessionCelebrationView") && named("sessionCelebrationView")->property("detailsShown").toBool(); },
         [&] { session->guards.closeCelebration(false); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        row.arrange();
        ASSERT_TRUE(settleUntil(row.shown, 30000)) << "the guard did not come";
        // The gate's ring moves on each second while it counts, so the window rests only once
        // its wait is over: the wait is run out here.
        for (int i = 0; i < 30 && session->guards.gate()->isShown() && !session->guards.gate()->isReady(); ++i)
            session->guards.gate()->tick();
        ASSERT_TRUE(settleUntil([&] { return isStill(window.get()); }, 10000));
        const QImage shot = shoot(QStringLiteral("banner-over-") + QString::fromLatin1(row.what).replace(' ', '-'), 300);
        EXPECT_LT(qGray(shot.pixel(beside)), qGray(alone.pixel(beside)) - 10) << "the guard's backdrop is not drawn";
        EXPECT_GT(whiteIn(shot), whiteAlone * 9 / 10) << "the guard covers the banner";
        QObject *guard = window->findChild<QObject *>(QLatin1String(row.layer));
        ASSERT_TRUE(guard);
        EXPECT_GT(bannerLayer->property("z").toReal(), guard->property("z").toReal())
            << "the guard's popup stands above the banner's";
        row.tidy();
        ASSERT_TRUE(settleUntil([&] { return !named("commitmentGateCard") || !named("commitmentGateCard")->isVisible(); }, 30000));
        ASSERT_TRUE(settleUntil([&] { return !named("pauseReasonView") && !named("sessionCelebrationView"); }, 30000));
    }

    // Over the gate a click reaches the banner (its "Dismiss"); the gate stands, and its Escape
    // is still the keyboard's.
    session->setIsCommitmentModeOn(true);
    if (!session->isTimerActive())
        session->startFocus(QStringLiteral("Finish the history essay"), 45, false);
    session->setIsCountdownPresented(false);
    session->requestStop(MeboAppStateManager::Pause);
    ASSERT_TRUE(settleUntil(rows.first().shown, 30000));
    QQuickItem *dismiss = nullptr;
    for (QQuickItem *item : banner->findChildren<QQuickItem *>())
        if (item->property("name").toString() == QLatin1String("xmark"))
            dismiss = item;
    ASSERT_TRUE(dismiss);
    clickAt(window->mapToGlobal(dismiss->mapToScene(QPointF(dismiss->width() / 2, dismiss->height() / 2)).toPoint()));
    EXPECT_TRUE(settleUntil([&] { return AppUpdater::shared()->isBannerDismissed(); }, 30000))
        << "the click did not reach the banner";
    EXPECT_TRUE(session->guards.gate()->isShown()) << "the click went to the gate";
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
    EXPECT_TRUE(settleUntil([&] { return !session->commitmentRequest(); }, 30000)) << "the gate lost the keyboard to the banner";
}

// While the gate counts, its confirm button is not available to a screen reader either: it reads
// as disabled with its countdown and hint, and becomes available once the wait is over.
TEST_F(SessionKeysScreens, TheGatesCountingConfirmIsUnavailableToAScreenReader)
{
    QAccessible::setActive(true);
    struct Off
    {
        ~Off() { QAccessible::setActive(false); }
    } off;
    signIn();
    session->setSelectedTab(QStringLiteral("focus"));
    ASSERT_NO_FATAL_FAILURE(loadShell());
    session->setIsCommitmentModeOn(true);
    session->startFocus(QStringLiteral("Finish the history essay"), 45, false);
    session->setIsCountdownPresented(false);
    session->requestStop(MeboAppStateManager::Pause);
    QQuickItem *confirm = waitForItem("confirmStop", 5000);
    ASSERT_TRUE(confirm);
    ASSERT_TRUE(settleUntil([&] { return confirm->isVisible(); }, 30000));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(confirm);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Pause in 10s"));
    EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("Available in 10 seconds"));
    EXPECT_TRUE(face->state().disabled) << "the counting confirm is announced as available";
    // Pressed through the screen reader while counting, it does nothing.
    if (QAccessibleActionInterface *actions = face->actionInterface())
        actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(session->commitmentRequest(), MeboAppStateManager::Pause);
    EXPECT_FALSE(session->isPauseReasonPresented());

    for (int i = 0; i < 10; ++i)
        session->guards.gate()->tick();
    ASSERT_TRUE(session->guards.gate()->isReady());
    settleFor(100);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Pause"));
    EXPECT_FALSE(face->state().disabled) << "the ready confirm is announced as unavailable";
    session->cancelCommitment();
}
