// The keys of the session's layers as a student presses them, in the signed-in shell over the
// real session state, on a real X server with a window manager: Escape under the commitment gate,
// the set-up modal and its link sheet, the blocked-apps sheet and its opener, and the focus page
// of a session restored after a restart. Run by the "session_keys_screens_xvfb" test; skipped in
// the plain offscreen run. The pictures are kept where SARVEL_SESSION_KEYS_SHOT_DIR points.
#include "ScreenshotChecks.h"
#include "SignedInGate.h"

#include "design/IntroCover.h"
#include "guards/SessionGuards.h"
#include "home/DashboardModel.h"
#include "session/AppCommands.h"
#include "session/MeboAppStateManager.h"
#include "setup/SessionSetupModel.h"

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
    // The signed-in shell in an active window of `size`, shown whole.
    void loadShell(QSize size = {1140, 740})
    {
        load("AuthGate { anchors.fill: parent }", size);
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
    ASSERT_TRUE(settleUntil([&] { return rectOf("confirmStop").isValid(); }, 5000));
    for (int i = 0; i < 10; ++i)
        session->guards.gate()->tick();
    ASSERT_TRUE(session->guards.gate()->isReady());
    ASSERT_NO_FATAL_FAILURE(click("confirmStop"));
    ASSERT_TRUE(settleUntil([&] { return session->guards.moment() == SessionGuards::Layer::Pause; }, 5000));
    QQuickItem *prompt = waitForItem("pauseReasonView");
    ASSERT_TRUE(prompt);
    prompt->setProperty("reason", QStringLiteral("Interrupted"));

    // File › Quit: held back by the gate, over the prompt.
    AppCommands::shared()->trigger(QStringLiteral("file.quit"));
    ASSERT_TRUE(settleUntil([&] { return session->guards.gate()->isShown(); }, 5000));
    ASSERT_EQ(session->guards.topLayer(), SessionGuards::Layer::Gate);
    settleFor(400);
    shoot(QStringLiteral("gate-over-pause-prompt"), 0);

    // Return belongs to no one beneath the gate: the chosen reason is not confirmed.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Return")));
    settleFor(300);
    EXPECT_TRUE(session->isTimerActive()) << "Return under the gate confirmed the pause beneath it";
    EXPECT_TRUE(session->guards.gate()->isShown());

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
    EXPECT_TRUE(settleUntil([&] { return !session->commitmentRequest().has_value(); }, 3000))
        << "Escape did not withdraw the quit held back by the gate";
    EXPECT_EQ(session->guards.moment(), SessionGuards::Layer::Pause) << "the prompt beneath the gate went with it";
    EXPECT_TRUE(session->isTimerActive());

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
    EXPECT_TRUE(settleUntil([&] { return session->guards.moment() == SessionGuards::Layer::Empty; }, 3000)) << "Escape did not close the prompt";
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
    ASSERT_TRUE(settleUntil([&] { return form->opacity() == 1.0; }, 5000));
    auto *card = qvariant_cast<SessionSetupModel *>(form->property("viewModel"));
    ASSERT_TRUE(card);
    // The student picks "Canvas Assignment"; nothing is linked yet.
    card->setGoalSource(SessionSetupModel::canvasLabel);
    ASSERT_TRUE(settleUntil([&] { return rectOf("linkCanvasButton").isValid(); }, 3000));
    settleFor(300);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(click("linkCanvasButton"));
        ASSERT_TRUE(settleUntil([&] { return popupOpen("setupLinkSheet"); }, 5000)) << "the link sheet did not open";
        if (round == 0)
            shoot(QStringLiteral("setup-modal-link-sheet"), 0);

        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
        EXPECT_TRUE(settleUntil([&] { return !popupOpen("setupLinkSheet"); }, 3000)) << "Escape did not close the link sheet";
        EXPECT_TRUE(session->isSessionSetupPresented()) << "Escape on the sheet closed the modal too";
    }

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
    EXPECT_TRUE(settleUntil([&] { return !session->isSessionSetupPresented(); }, 3000))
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
    ASSERT_TRUE(settleUntil([&] { return form->opacity() == 1.0; }, 5000));
    qvariant_cast<SessionSetupModel *>(form->property("viewModel"))->setGoalSource(SessionSetupModel::canvasLabel);
    ASSERT_TRUE(settleUntil([&] { return rectOf("linkCanvasButton").isValid(); }, 3000));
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
    ASSERT_TRUE(settleUntil([&] { return popupOpen("setupLinkSheet"); }, 5000)) << "the link sheet did not open";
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
    ASSERT_TRUE(settleUntil([&] { return faceShown("setupFace"); }, 5000)) << "acct-1 has no session: the set-up face";

    // The account with the saved session is activated under the page.
    session->activateAccount(QStringLiteral("acct-2"));
    ASSERT_TRUE(session->isTimerActive()) << "the saved session was not restored";
    EXPECT_TRUE(settleUntil([&] { return faceShown("sessionFace"); }, 3000)) << "the restored session shows the set-up face";
    EXPECT_TRUE(settleUntil([&] { return !named("setupFace")->property("item").value<QQuickItem *>(); }, 3000))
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
        ASSERT_TRUE(settleUntil([&] { return focused() != before; }, 3000)) << "Tab moved the keys nowhere";
    }
    ASSERT_EQ(focused(), opener) << "Tab never reaches \"Choose blocked apps…\"";
    // Reached by the keys, it comes into view inside the countdown's scroll.
    QQuickItem *scroll = named("countdownScroll");
    ASSERT_TRUE(scroll);
    const auto rectIn = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    EXPECT_TRUE(settleUntil([&] { return rectIn(scroll).contains(rectIn(opener)); }, 3000))
        << "the focused opener stays out of sight";
    QQuickItem *ring = named("chooseBlockedAppsFocus");
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isVisible());
    // The ring is the card's accent, not a grey stock outline.
    const QColor accent = opener->parentItem()->property("accent").value<QColor>();
    EXPECT_EQ(ring->property("border").value<QObject *>()->property("color").value<QColor>(), accent);
    EXPECT_GT(accent.saturationF(), 0.3);
    shoot(QStringLiteral("choose-blocked-apps-focused"), 300);

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Return")));
    ASSERT_TRUE(settleUntil([&] { return popupOpen("blockedAppsSheet"); }, 5000)) << "Return did not open the sheet";
    QObject *sheet = window->findChild<QObject *>(QStringLiteral("blockedAppsSheet"));
    EXPECT_TRUE(settleUntil([&] { return sheet->property("activeFocus").toBool(); }, 2000)) << "the sheet has no keys";
    shoot(QStringLiteral("blocked-apps-sheet"), 600);
    checkScreen({"Done", "Choose blocked apps\u2026"});

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
    EXPECT_TRUE(settleUntil([&] { return !popupOpen("blockedAppsSheet"); }, 3000)) << "Escape did not close the sheet";
    EXPECT_TRUE(settleUntil([&] { return focused() == opener; }, 2000)) << "the keys did not come back to the opener";

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("space")));
    ASSERT_TRUE(settleUntil([&] { return popupOpen("blockedAppsSheet"); }, 5000)) << "Space did not open the sheet";
    // The sheet's own sheet of apps to add: Escape closes it and leaves the blocked-apps sheet.
    ASSERT_TRUE(settleUntil([&] { return rectOf("addAppTile").isValid(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(click("addAppTile"));
    ASSERT_TRUE(settleUntil([&] { return popupOpen("addBlockedAppPicker"); }, 5000));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Escape")));
    EXPECT_TRUE(settleUntil([&] { return !popupOpen("addBlockedAppPicker"); }, 3000)) << "Escape did not close the apps to add";
    EXPECT_TRUE(popupOpen("blockedAppsSheet"));
    ASSERT_TRUE(settleUntil([&] { return sheet->property("activeFocus").toBool(); }, 2000)) << "the keys did not come back to the sheet";
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("Return")));
    EXPECT_TRUE(settleUntil([&] { return !popupOpen("blockedAppsSheet"); }, 3000)) << "Return did not press \"Done\"";
}
