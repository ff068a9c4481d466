// The main window's title strip with its menus, the menu keys as a student presses them, and the
// tray panel, drawn on a real X server. Run by the "window_chrome_screens_xvfb" test; skipped in
// the plain offscreen run. The pictures are kept where SARVEL_CHROME_SHOT_DIR points.
#include "ScreenshotChecks.h"
#include "SharedAppState.h"

#include "session/AppCommands.h"
#include "session/MeboAppStateManager.h"
#include "session/QuitController.h"
#include "foundation/SaveNotice.h"
#include "platform/AtomicFile.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <QProcess>
#include <utility>

class WindowChromeScreens : public ScreenshotTest
{
protected:
    WindowChromeScreens() : ScreenshotTest("SARVEL_CHROME_SHOTS", "SARVEL_CHROME_SHOT_DIR") {}

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (running())
            session = std::make_unique<SharedSession>(stateServices(Clock::system()));
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        session.reset();
        ScreenshotTest::TearDown();
    }

    void loadChrome(QSize size)
    {
        load("id: scene\n"
             "WindowChrome { anchors.left: parent.left; anchors.right: parent.right; window: scene }\n"
             "AppShortcuts {}\n",
             size);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The menus come once the window has shown its first frame.
        for (const QString &menu : AppCommands::shared()->menus())
            ASSERT_TRUE(waitForItem(("windowMenu-" + menu.toLatin1()).constData(), 5000)) << menu.toStdString();
    }
    // Presses `keys` (xdotool's names) on the X server, as a keyboard would.
    void press(const QString &keys)
    {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
        ASSERT_TRUE(tool.waitForFinished(10000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    }
    // The near-white of a stock light control: none of it on this dark strip or its menus.
    static int lightPixels(const QImage &shot, const QRect &area)
    {
        int n = 0;
        const QRect r = area.intersected(shot.rect());
        for (int y = r.top(); y <= r.bottom(); y += 2)
            for (int x = r.left(); x <= r.right(); x += 2)
                n += qGray(shot.pixel(x, y)) > 200 ? 1 : 0;
        return n;
    }
    // White text is allowed; a light slab behind it is not (under a tenth of the pixels looked at).
    static bool mostlyDark(const QImage &shot, const QRect &area)
    {
        const QRect r = area.intersected(shot.rect());
        const int looked = ((r.width() + 1) / 2) * ((r.height() + 1) / 2);
        return looked > 0 && lightPixels(shot, r) * 10 < looked;
    }

    std::unique_ptr<SharedSession> session;
};

TEST_F(WindowChromeScreens, EveryMenuKeyActsThroughTheRealKeyboard)
{
    loadChrome({1140, 740});
    MeboAppStateManager *state = MeboAppStateManager::shared();
    struct Case
    {
        const char *keys;
        const char *tab;
    };
    const Case cases[] = {
        {"ctrl+1", "dashboard"}, {"ctrl+2", "artifacts"}, {"ctrl+4", "customize"},
        {"ctrl+5", "focus"},     {"ctrl+6", "calendar"},  {"ctrl+7", "analytics"},
    };
    for (const Case &c : cases) {
        state->setSelectedTab(QStringLiteral("notes"));
        press(QString::fromLatin1(c.keys));
        EXPECT_TRUE(settleUntil([&] { return state->selectedTab() == QLatin1String(c.tab); }, 3000))
            << c.keys << " left the tab at " << state->selectedTab().toStdString();
    }
    state->setSelectedTab(QStringLiteral("notes"));
    press(QStringLiteral("ctrl+3"));
    settleFor(300);
    EXPECT_EQ(state->selectedTab(), QStringLiteral("notes")) << "no command takes Ctrl+3";
}

TEST_F(WindowChromeScreens, CtrlQQuitsThroughTheQuitRules)
{
    loadChrome({1140, 740});
    int terminated = 0;
    session->quit.terminate = [&] { ++terminated; };
    press(QStringLiteral("ctrl+q"));
    EXPECT_TRUE(settleUntil([&] { return terminated == 1; }, 3000));
}

// Ctrl+Q while a change cannot be written: the question comes in the window, Escape keeps Sarvel
// open, and once the change is written the question goes and the quit goes on.
TEST_F(WindowChromeScreens, CtrlQWithAChangeUnwrittenAsksFirst)
{
    SaveNotice *saves = SaveNotice::shared();
    QuitController quit({MeboAppStateManager::shared(), nullptr, nullptr, nullptr, nullptr, saves});
    int terminated = 0;
    quit.terminate = [&] { ++terminated; };
    AppCommands commands(MeboAppStateManager::shared(), &quit);
    AppCommands::setShared(&commands);
    const auto restore = qScopeGuard([this] { AppCommands::setShared(&session->commands); });
    QString reason = AtomicFile::diskFullReason();
    SaveNotice::WriteAgain again = [&](const QString &file) {
        saves->report(file, reason, again);
        return true;
    };
    const QString file = QStringLiteral("/data/notes-user-1.json");
    saves->report(file, reason, again);

    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        load("id: scene\n"
             "WindowChrome { anchors.left: parent.left; anchors.right: parent.right; window: scene }\n"
             "AppShortcuts {}\n"
             "UnsavedQuitDialog {}\n",
             size);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QObject *dialog = window->findChild<QObject *>(QStringLiteral("unsavedQuitDialog"));
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(dialog->property("visible").toBool());

        QSignalSpy cancelled(&quit, &QuitController::quitCancelled);
        press(QStringLiteral("ctrl+q"));
        ASSERT_TRUE(settleUntil([&] { return dialog->property("opened").toBool(); }, 5000)) << "Ctrl+Q asked nothing";
        shoot(QStringLiteral("quit-unsaved-%1x%2").arg(size.width()).arg(size.height()), 500);
        checkScreen({QStringLiteral("Sarvel couldn't save your changes."), QStringLiteral("The disk is full."),
                     QStringLiteral("Keep Sarvel Open"), QStringLiteral("Quit Anyway")});
        press(QStringLiteral("Escape"));
        ASSERT_TRUE(settleUntil([&] { return !dialog->property("visible").toBool(); }, 5000));
        EXPECT_EQ(cancelled.count(), 1);
        EXPECT_EQ(terminated, 0);
        EXPECT_FALSE(saves->isAskingBeforeQuit());
        closeScene();
    }

    // Asked again; room comes back and the retry writes the change: the question goes, and the
    // quit the student asked for goes on.
    load("id: scene\nAppShortcuts {}\nUnsavedQuitDialog {}\n", {1140, 740});
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QObject *dialog = window->findChild<QObject *>(QStringLiteral("unsavedQuitDialog"));
    press(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(settleUntil([&] { return dialog->property("opened").toBool(); }, 5000));
    reason.clear();
    saves->retry();
    EXPECT_TRUE(settleUntil([&] { return !dialog->property("visible").toBool(); }, 5000));
    EXPECT_EQ(terminated, 1);
    closeScene();
}

// Starting, pausing, resuming and ending a session changes the menus' titles; the keys keep
// working through every step, and File › Quit and Ctrl+Q meet the same quit rules.
TEST_F(WindowChromeScreens, KeysKeepWorkingThroughASessionsSteps)
{
    loadChrome({1140, 740});
    MeboAppStateManager *state = MeboAppStateManager::shared();
    state->setIsCommitmentModeOn(true);
    int terminated = 0;
    session->quit.terminate = [&] { ++terminated; };
    auto tabKeyWorks = [&](const char *step) {
        state->setSelectedTab(QStringLiteral("notes"));
        press(QStringLiteral("ctrl+2"));
        EXPECT_TRUE(settleUntil([&] { return state->selectedTab() == QLatin1String("artifacts"); }, 3000))
            << "Ctrl+2 " << step << " left the tab at " << state->selectedTab().toStdString();
    };
    // In commitment mode a running session turns a quit into the gate's request, by either way.
    auto quitMeetsTheGate = [&](const char *step) {
        press(QStringLiteral("ctrl+q"));
        EXPECT_TRUE(settleUntil([&] { return state->commitmentRequest() == MeboAppStateManager::Quit; }, 3000))
            << "Ctrl+Q " << step;
        state->cancelCommitment();
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, rectOf("windowMenu-File").center());
        QObject *popup = named("windowMenu-File")->findChild<QObject *>(QStringLiteral("windowMenuPopup-File"));
        ASSERT_TRUE(popup);
        ASSERT_TRUE(settleUntil([&] { return popup->property("opened").toBool(); }, 3000));
        // The menu sizes itself to its widest item once the items are made: it is clicked where
        // the item stands once it stands still.
        QRect quitItem;
        ASSERT_TRUE(settleUntil([&] {
            const QRect now = rectOf("windowMenuItem-file.quit");
            return !now.isEmpty() && std::exchange(quitItem, now) == now;
        }, 3000));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, quitItem.center());
        EXPECT_TRUE(settleUntil([&] { return state->commitmentRequest() == MeboAppStateManager::Quit; }, 3000))
            << "File › Quit " << step;
        settleUntil([&] { return !popup->property("visible").toBool(); }, 3000);
        state->cancelCommitment();
        EXPECT_EQ(terminated, 0) << step;
    };

    state->startSession(QStringLiteral("Essay intro"), 25, QString(), false);
    ASSERT_TRUE(state->isTimerActive());
    tabKeyWorks("after the start");
    quitMeetsTheGate("after the start");

    state->confirmPause(MeboAppStateManager::NeedBreak);
    ASSERT_FALSE(state->isTimerActive());
    tabKeyWorks("after the pause");
    state->toggleTimer();
    ASSERT_TRUE(state->isTimerActive());
    tabKeyWorks("after the resume");
    quitMeetsTheGate("after the resume");

    state->completeSession(true);
    state->dismissCelebration();
    ASSERT_FALSE(state->isGoalDefined());
    tabKeyWorks("after the end");
    press(QStringLiteral("ctrl+q"));
    EXPECT_TRUE(settleUntil([&] { return terminated == 1; }, 3000)) << "Ctrl+Q with no session quits";
}

TEST_F(WindowChromeScreens, MenusInTheAppsOwnDarkLookWithNothingCut)
{
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        loadChrome(size);
        for (const QString &menu : AppCommands::shared()->menus()) {
            SCOPED_TRACE(menu.toStdString());
            const QByteArray title = "windowMenu-" + menu.toLatin1();
            const QRect titleRect = rectOf(title.constData());
            ASSERT_FALSE(titleRect.isEmpty());
            QTest::mouseClick(window.get(), Qt::LeftButton, {}, titleRect.center());
            const QByteArray popupName = "windowMenuPopup-" + menu.toLatin1();
            // A Repeater's items have no object parent: the menu is found under its title.
            QObject *popup = named(title.constData())->findChild<QObject *>(QLatin1String(popupName));
            ASSERT_TRUE(popup);
            ASSERT_TRUE(settleUntil([&] { return popup->property("opened").toBool(); }, 3000));
            const QImage shot =
                shoot(QStringLiteral("window-menu-%1-%2x%3").arg(menu.toLower()).arg(size.width()).arg(size.height()), 300);
            // Every item whole: its title and its keys in full, side by side.
            int items = 0;
            for (const QVariant &v : AppCommands::shared()->commands()) {
                const QVariantMap c = v.toMap();
                if (c.value("menu").toString() != menu)
                    continue;
                ++items;
                const QByteArray itemName = "windowMenuItem-" + c.value("id").toString().toLatin1();
                QQuickItem *item = named(itemName.constData());
                ASSERT_TRUE(item) << itemName.constData();
                EXPECT_GE(item->width() + 0.5, item->implicitWidth()) << itemName.constData();
                EXPECT_TRUE(mostlyDark(shot, rectOf(itemName.constData()))) << itemName.constData();
                EXPECT_GT(inkedPixels(shot, rectOf(itemName.constData())), 20) << itemName.constData();
            }
            EXPECT_GT(items, 0);
            EXPECT_TRUE(mostlyDark(shot, titleRect));
            // The strip's titles and the open menu's items with their keys, none of them cut.
            QStringList keys = AppCommands::shared()->menus();
            for (const QVariant &v : AppCommands::shared()->commands())
                if (v.toMap().value("menu").toString() == menu)
                    keys << v.toMap().value("title").toString() << v.toMap().value("shortcut").toString();
            checkScreen(keys);
            QMetaObject::invokeMethod(popup, "close");
            settleUntil([&] { return !popup->property("visible").toBool(); }, 3000);
        }
    }
}

// Escape closes a menu and leaves its title unlit, though the pointer still rests on it; the
// title lights again once the pointer comes back. Opened from the keyboard, the menu gives the
// keys back to its title.
TEST_F(WindowChromeScreens, EscapeLeavesTheMenusTitleUnlit)
{
    loadChrome({1140, 740});
    const auto pointer = [&](QPoint at) {
        const QPoint g = window->mapToGlobal(at);
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(g.x()), QString::number(g.y())});
    };
    for (const QString &menu : AppCommands::shared()->menus()) {
        SCOPED_TRACE(menu.toStdString());
        const QByteArray name = "windowMenu-" + menu.toLatin1();
        QQuickItem *title = named(name.constData());
        ASSERT_TRUE(title);
        QObject *popup = title->findChild<QObject *>(QLatin1String("windowMenuPopup-" + menu.toLatin1()));
        ASSERT_TRUE(popup);
        const auto fill = [&] { return title->property("background").value<QQuickItem *>()->property("color").value<QColor>().alpha(); };
        const QRect r = rectOf(name.constData());
        pointer(r.center());
        ASSERT_TRUE(settleUntil([&] { return fill() > 0; }, 3000)) << "the pointer over a title lights it";
        press(QStringLiteral("Escape")); // no menu open: nothing changes
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
        ASSERT_TRUE(settleUntil([&] { return popup->property("opened").toBool(); }, 3000));
        press(QStringLiteral("Escape"));
        ASSERT_TRUE(settleUntil([&] { return !popup->property("visible").toBool(); }, 3000));
        settleFor(200);
        EXPECT_EQ(fill(), 0) << "the title of a closed menu stays lit";
        pointer(r.center() + QPoint(0, 200));
        settleFor(200);
        pointer(r.center());
        EXPECT_TRUE(settleUntil([&] { return fill() > 0; }, 3000)) << "the pointer coming back lights it again";
        pointer(r.center() + QPoint(0, 200));
        ASSERT_TRUE(settleUntil([&] { return fill() == 0; }, 3000));
    }

    // From the keyboard: Tab to a title, Space opens its menu, Escape closes it, and the title
    // has the keys again with its focus ring.
    QQuickItem *navigate = named("windowMenu-Navigate");
    QObject *popup = navigate->findChild<QObject *>(QStringLiteral("windowMenuPopup-Navigate"));
    for (int i = 0; i < 12 && !navigate->hasActiveFocus(); ++i) {
        press(QStringLiteral("Tab"));
        settleFor(100);
    }
    ASSERT_TRUE(navigate->hasActiveFocus());
    press(QStringLiteral("space"));
    ASSERT_TRUE(settleUntil([&] { return popup->property("opened").toBool(); }, 3000));
    press(QStringLiteral("Escape"));
    ASSERT_TRUE(settleUntil([&] { return !popup->property("visible").toBool(); }, 3000));
    EXPECT_TRUE(settleUntil([&] { return navigate->hasActiveFocus(); }, 3000));
    EXPECT_TRUE(navigate->property("visualFocus").toBool());
}

TEST_F(WindowChromeScreens, TrayPanelButtonsInTheAppsOwnLook)
{
    load("MenuBarTimerPanel { x: 40; y: 40 }", {360, 360}, QColor(0x30, 0x30, 0x38));
    QQuickItem *panel = named("menuBarTimerPanel");
    ASSERT_TRUE(panel);
    const QImage shot = shoot(QStringLiteral("tray-panel"), 500);
    for (const char *name : {"panelStart", "panelOpenApp", "panelQuit"}) {
        const QRect r = rectOf(name);
        ASSERT_FALSE(r.isEmpty()) << name;
        EXPECT_TRUE(mostlyDark(shot, r)) << name << " is drawn as a light stock button";
    }
    EXPECT_GT(inkedPixels(shot, rectOf("panelStart"), QColor(0x16, 0x16, 0x1c)), 100) << "the start button is drawn";
    checkScreen({"Sarvel", "No session running.", "Start a session", "Open Sarvel", "Quit"});
}

// The sidebar while a session runs: "Focus Session" keeps its whole title beside the time left,
// and no row title is cut, at the window's smallest size and a wide one.
TEST_F(WindowChromeScreens, SidebarRowsWholeBesideTheLiveTime)
{
    MeboAppStateManager *state = MeboAppStateManager::shared();
    state->setIsCommitmentModeOn(false);
    // The longest time a session shows: three digits of minutes.
    state->startSession(QStringLiteral("Essay intro"), 120, QString(), false);
    ASSERT_TRUE(state->isTimerActive());
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.height());
        load("ExpandedSidebar { width: 236; height: parent.height }", size);
        QQuickItem *rows = waitForItem("sidebarRows", 5000);
        ASSERT_TRUE(rows);
        waitPagesShown();
        const QImage shot = shoot(QStringLiteral("sidebar-running-%1x%2").arg(size.width()).arg(size.height()), 1500);
        int titles = 0;
        bool sawFocus = false;
        QList<QQuickItem *> queue{rows};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            queue += item->childItems();
            if (!item->inherits("QQuickText") || !item->isVisible())
                continue;
            const QString text = item->property("text").toString();
            ++titles;
            EXPECT_FALSE(item->property("truncated").toBool()) << text.toStdString() << " is cut";
            EXPECT_LE(item->property("contentWidth").toReal(), item->width() + 0.5) << text.toStdString() << " spills";
            sawFocus |= text == QLatin1String("Focus Session");
        }
        EXPECT_TRUE(sawFocus);
        EXPECT_GT(titles, 5);
        EXPECT_GT(inkedPixels(shot, rectOf("sidebarRows")), 500);
        // The titles may elide in a narrower column; in this one every title shows whole.
        ScreenCheckOptions whole;
        whole.mustShowWhole = QStringList{QStringLiteral("sidebarRowTitle"), QStringLiteral("sidebarLiveText")};
        checkScreen({"Sarvel", "Focus for Linux", "New", "Focus Session", "Assistant", "Calendar", "Habit Tracker", "Analytics",
                     "Notes & Reminders", "119:"},
                    whole);
    }
    state->setIsCommitmentModeOn(false);
    state->requestStop(MeboAppStateManager::End);
}
