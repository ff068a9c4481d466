// What a screen reader hears and does, on a real X server with a window manager and the desktop's
// accessibility bus: the bus check refuses the planted faults (a selected row, a valued tile, a
// picture's web page) and passes the same controls as the views build them; buttons answer a
// click in the window, their key and the bus's press alike (the update banner's, a sheet's default
// and cancel, a card's); the feedback sheet the schedule opens takes the keyboard; and the
// check-in's slider tells its value and range. Run by the
// "accessibility_screens_xvfb" test; skipped in the plain offscreen run. The pictures are kept
// where SARVEL_ACCESSIBILITY_SHOT_DIR points.
#include "AccessibilityBus.h"
#include "FakeScriptRunner.h"
#include "FakeWorkspace.h"
#include "HttpTestServer.h"
#include "ScreenshotChecks.h"
#include "SignedInGate.h"
#include "StandInServices.h"
#include "TestLane.h"
#include "UpdateSite.h"

#include "design/IntroCover.h"
#include "guards/SessionGuards.h"
#include "session/MeboAppStateManager.h"
#include "settings/AppUpdater.h"
#include "settings/FeedbackManager.h"
#include "settings/FeedbackSheetModel.h"
#include "shield/AppBlockingManager.h"
#include "shield/BlockedAppsModel.h"

#include <QQmlEngine>

namespace {

// How the buttons were told before their selected state was passed on: the same interface,
// without it.
class SilentAccessible : public ControlAccessible
{
public:
    using ControlAccessible::ControlAccessible;
    QAccessible::State state() const override
    {
        QAccessible::State st = ControlAccessible::state();
        st.selected = false;
        st.selectable = false;
        return st;
    }
};

} // namespace

// A row told through that interface (the planted view's "plantedSilentRow"); it brings the
// interface with it, so no factory is asked for one.
class SilentRow : public QQuickItem
{
    Q_OBJECT
public:
    explicit SilentRow(QQuickItem *parent = nullptr) : QQuickItem(parent)
    {
        QAccessible::registerAccessibleInterface(new SilentAccessible(this));
    }
};

class AccessibilityScreens : public ScreenshotTest
{
protected:
    AccessibilityScreens() : ScreenshotTest("SARVEL_ACCESSIBILITY_SHOTS", "SARVEL_ACCESSIBILITY_SHOT_DIR") {}

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        QString why;
        bus = std::make_unique<AccessibilityBus::Reader>();
        ASSERT_TRUE(bus->open(&why)) << qPrintable(why);
        IntroCover::shared()->setIsActive(false);
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        if (shell) {
            shell->session->resetTimer();
            shell->session->guards.keepFocusing();
        }
        shell.reset();
        FeedbackSheetModel::setDefaultSubmitter({});
        qunsetenv("SARVEL_UPDATE_SITE_URL");
        bus.reset();
        ScreenshotTest::TearDown();
    }

    // The signed-in window as the application builds it: the gate with the shell, the title
    // strip over it and the menu keys; active, with an update offered.
    void openWindow()
    {
        shell = std::make_unique<SignedInGate>(prefs());
        shell->gate->activation().bind(QStringLiteral("appState"),
                                       [this](const QString &id) { shell->session->activateAccount(id); });
        ASSERT_NO_FATAL_FAILURE(shell->signIn());
        ASSERT_NO_FATAL_FAILURE(offerSignedUpdate(site, prefs()));
        shell->session->setSelectedTab(QStringLiteral("dashboard"));
        load("id: shownWindow\n"
             "DisplayScaleRoot { anchors.fill: parent; AuthGate { anchors.fill: parent } }\n"
             "WindowChrome { anchors { left: parent.left; right: parent.right; top: parent.top } window: shownWindow }\n"
             "AppShortcuts {}",
             {1140, 740});
        ASSERT_TRUE(settleUntil([this] { return named("authGate") && named("authGate")->property("screenShown").toBool(); }, 60000))
            << "the shell never showed itself";
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(settleUntil([this] { return shownNamed("whatsNewButton") && isStill(window.get()); }, 20000))
            << "the update banner did not come";
    }

    // The first shown item called `name`, anywhere in the window (popups included).
    QQuickItem *shownNamed(const char *name) const
    {
        for (QQuickItem *item : allNamed(name))
            if (item->opacity() > 0.99)
                return item;
        return nullptr;
    }
    // The shown control under `root` a screen reader knows by `spoken`.
    static QQuickItem *control(QQuickItem *root, const QString &spoken)
    {
        if (!root)
            return nullptr;
        QList<QQuickItem *> queue{root};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            queue += item->childItems();
            QObject *attached = AccessibilityBus::attachedOf(item);
            if (attached && attached->property("name").toString() == spoken && ScreenCheck::shown(item))
                return item;
        }
        return nullptr;
    }

    // One button, pressed three ways, each from the state `arrange` sets up: a click at its
    // middle through the X server, its key (given the keyboard first where `focusFirst`), and the
    // press a screen reader sends over the bus. Each way must show `effect`.
    struct Press
    {
        QString what;
        std::function<void()> arrange;
        std::function<QQuickItem *()> button;
        QString key;
        bool focusFirst = false;
        std::function<bool()> effect;
        std::function<void()> tidy;
    };
    enum class Way { Click, Key, Bus };
    void pressEachWay(const Press &p, QList<Way> ways = {Way::Click, Way::Key, Way::Bus})
    {
        for (const Way way : ways) {
            const char *how = way == Way::Click ? "a click" : way == Way::Key ? "its key" : "the accessibility press";
            SCOPED_TRACE(qPrintable(p.what + QStringLiteral(", by ") + QLatin1String(how)));
            p.arrange();
            QQuickItem *button = nullptr;
            ASSERT_TRUE(settleUntil([&] { return (button = p.button()) != nullptr && isStill(window.get()); }, 10000))
                << "the button did not show";
            // A sheet that changes its height centres itself again: the button stands still first.
            QRectF was;
            ASSERT_TRUE(settleUntil(
                [&] {
                    const QRectF at = ScreenCheck::sceneRect(button);
                    return std::exchange(was, at) == at;
                },
                5000, 100))
                << "the button kept moving";
            ASSERT_FALSE(p.effect()) << "the effect is there before the press";
            switch (way) {
            case Way::Click:
                clickAt(window->mapToGlobal(button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint()));
                break;
            case Way::Key:
                if (p.focusFirst) {
                    button->forceActiveFocus(Qt::TabFocusReason);
                    ASSERT_TRUE(settleUntil([&] { return button->hasActiveFocus(); }, 3000)) << "the button took no keyboard";
                }
                ASSERT_NO_FATAL_FAILURE(pressKeys(p.key));
                break;
            case Way::Bus: {
                const QString path = AccessibilityBus::pathOf(QAccessible::queryAccessibleInterface(button));
                bool reached = false;
                for (const AccessibilityBus::Node &n : bus->tree())
                    reached = reached || n.path == path;
                ASSERT_TRUE(reached) << "a screen reader cannot reach the button";
                ASSERT_TRUE(bus->doAction(path, QStringLiteral("Press"))) << "the bus offers no press";
                break;
            }
            }
            EXPECT_TRUE(settleUntil(p.effect, 5000)) << "the press did nothing";
            p.tidy();
            settleUntil([&] { return isStill(window.get()); }, 5000);
        }
    }

    std::unique_ptr<AccessibilityBus::Reader> bus;
    std::unique_ptr<SignedInGate> shell;
    HttpTestServer site;
};

// The bus check refuses each planted fault and nothing of the controls built as the views build
// them: a selected row, a valued tile and a picture's web page.
TEST_F(AccessibilityScreens, PlantedFaultsFailTheBusCheck)
{
    qmlRegisterType<SilentRow>("SarvelPlanted", 1, 0, "SilentRow");
    load("PlantedAccessibility { x: 20; y: 20 }", {700, 400}, kPageBackground,
         "import \"file://" SARVEL_SOURCE_DIR "/tests/ui/planted\"\n");
    ASSERT_TRUE(waitForItem("plantedIgnoredPage"));
    ASSERT_TRUE(waitShown("cleanPicturePage"));
    shoot(QStringLiteral("planted-accessibility"));

    const QStringList found = AccessibilityBus::faults(*bus, window->contentItem());
    const auto about = [&](const char *name) { return found.filter(QLatin1String(name)); };
    EXPECT_EQ(about("plantedSilentRow"), QStringList{found.filter(QStringLiteral("selected in QML, not on the bus"))})
        << qPrintable(found.join('\n'));
    EXPECT_EQ(about("plantedSilentRow").size(), 1) << qPrintable(found.join('\n'));
    EXPECT_EQ(about("plantedValuedTile").size(), 1) << qPrintable(found.join('\n'));
    EXPECT_TRUE(about("plantedValuedTile").value(0).contains(QLatin1String("its value \"Blocked\" is not told")))
        << qPrintable(found.join('\n'));
    EXPECT_FALSE(about("plantedIgnoredPage").isEmpty()) << qPrintable(found.join('\n'));
    EXPECT_EQ(about("plantedIgnoredPage"), about("a web page that is only a picture")) << qPrintable(found.join('\n'));
    // The rest of the view is told whole.
    EXPECT_EQ(found.size(), 1 + 1 + about("plantedIgnoredPage").size()) << qPrintable(found.join('\n'));
    EXPECT_TRUE(found.filter(QStringLiteral("clean")).isEmpty()) << qPrintable(found.join('\n'));

    // The tile's value, then its hint, as a screen reader reads them.
    const auto path = [&](const char *name) { return AccessibilityBus::pathOf(QAccessible::queryAccessibleInterface(named(name))); };
    EXPECT_EQ(bus->description(path("cleanValuedTile")), QStringLiteral("Blocked. Keeps it open during sessions"));
    // The slider's number within its range; a screen reader's step moves it as its keys do.
    QQuickItem *slider = named("cleanSlider");
    const auto value = bus->value(path("cleanSlider"));
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, (std::array<double, 3>{25, 5, 120}));
    EXPECT_EQ(bus->actions(path("cleanSlider")).mid(0, 2), (QStringList{QStringLiteral("Increase"), QStringLiteral("Decrease")}));
    ASSERT_TRUE(bus->doAction(path("cleanSlider"), QStringLiteral("Increase")));
    EXPECT_TRUE(settleUntil([&] { return slider->property("value").toDouble() == 30; }, 3000));
    EXPECT_EQ(slider->property("moves").toInt(), 1) << "the slider's owner did not hear the move";
}

// The update banner's "What's new" opens What's New and its close button hides the banner,
// whichever way they are pressed, at rest; a click and the bus's press reach them with the
// commitment gate and the pause prompt up too.
TEST_F(AccessibilityScreens, TheUpdateBannersButtonsAnswerEveryPress)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    AppUpdater *updater = AppUpdater::shared();
    const Press whatsNew{QStringLiteral("the banner's \"What's new\""),
                         [&] {
                             updater->setIsBannerDismissed(false);
                             updater->setIsWhatsNewPresented(false);
                         },
                         [&] { return shownNamed("whatsNewButton"); },
                         QStringLiteral("space"),
                         true,
                         [&] { return updater->isWhatsNewPresented() && shownNamed("whatsNewSheet"); },
                         [&] {
                             updater->setIsWhatsNewPresented(false);
                             settleUntil([&] { return !shownNamed("whatsNewSheet"); }, 5000);
                         }};
    const Press dismiss{QStringLiteral("the banner's close button"),
                        [&] { updater->setIsBannerDismissed(false); },
                        [&] { return shownNamed("dismissUpdateBanner"); },
                        QStringLiteral("space"),
                        true,
                        [&] { return updater->isBannerDismissed() && !updater->isWhatsNewPresented(); },
                        [&] {
                            updater->setIsBannerDismissed(false);
                            settleUntil([&] { return shownNamed("dismissUpdateBanner") != nullptr; }, 5000);
                        }};
    pressEachWay(whatsNew);
    pressEachWay(dismiss);

    // Over the session's layers, whose keyboard the banner leaves alone.
    SharedSession *session = shell->session.get();
    // A pause asked for in a running session: through the gate in commitment mode, else the prompt.
    const auto pauseAsked = [session](bool commitment) {
        session->setIsCommitmentModeOn(commitment);
        if (!session->isTimerActive())
            session->startFocus(QStringLiteral("Finish the history essay"), 45, false);
        session->setIsCountdownPresented(false);
        session->requestStop(MeboAppStateManager::Pause);
    };
    const struct
    {
        const char *what;
        std::function<void()> up;
        std::function<void()> down;
    } layers[] = {
        {"the commitment gate up", [&] { pauseAsked(true); }, [&] { session->cancelCommitment(); }},
        {"the pause prompt up", [&] { pauseAsked(false); }, [&] { session->guards.keepFocusing(); }},
    };
    for (const auto &layer : layers) {
        SCOPED_TRACE(layer.what);
        layer.up();
        ASSERT_TRUE(settleUntil([&] { return session->guards.topLayer() >= SessionGuards::Layer::Celebration; }, 5000));
        for (Press p : {whatsNew, dismiss}) {
            p.what += QStringLiteral(" with ") + QLatin1String(layer.what);
            // The sheet a press opens stands beneath the layer: the press is what counts.
            p.effect = p.what.contains(QLatin1String("What's new")) ? std::function<bool()>([&] { return updater->isWhatsNewPresented(); })
                                                                      : p.effect;
            pressEachWay(p, {Way::Click, Way::Bus});
        }
        layer.down();
        ASSERT_TRUE(settleUntil([&] { return session->guards.topLayer() < SessionGuards::Layer::Celebration; }, 5000));
    }
}

// A sheet's cancel and default: What's New's "Later" (Escape), the prompted feedback sheet's "Not
// now" (Escape) and, after a send, its "Done" (Return).
TEST_F(AccessibilityScreens, ASheetsDefaultAndCancelAnswerEveryPress)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    AppUpdater *updater = AppUpdater::shared();
    FeedbackManager *feedback = FeedbackManager::shared();
    ASSERT_TRUE(feedback);
    FeedbackSheetModel::setDefaultSubmitter(
        [](std::optional<int>, const QString &, std::function<void(bool)> done) { done(true); });
    const QString nextAsk = feedback->accountKey(FeedbackManager::nextAskKey());
    const QString done = feedback->accountKey(FeedbackManager::doneKey());

    pressEachWay({QStringLiteral("What's New's \"Later\""),
                  [&] {
                      updater->setIsBannerDismissed(false);
                      updater->setIsWhatsNewPresented(true);
                  },
                  [&] { return control(shownNamed("whatsNewSheet"), QStringLiteral("Later")); },
                  QStringLiteral("Escape"),
                  false,
                  [&] { return !updater->isWhatsNewPresented() && !shownNamed("whatsNewSheet"); },
                  [&] { EXPECT_FALSE(updater->isBannerDismissed()) << "\"Later\" hid the banner"; }});

    // The banner out of the way of the prompt.
    updater->setIsBannerDismissed(true);
    pressEachWay({QStringLiteral("the prompted feedback sheet's \"Not now\""),
                  [&] {
                      prefs()->remove(nextAsk);
                      feedback->setIsPresented(true);
                  },
                  [&] { return control(shownNamed("feedbackSheet"), QStringLiteral("Not now")); },
                  QStringLiteral("Escape"),
                  false,
                  [&] { return !feedback->isPresented() && prefs()->contains(nextAsk) && !shownNamed("feedbackSheet"); },
                  [] {}});

    pressEachWay({QStringLiteral("the prompted feedback sheet's \"Done\" after a send"),
                  [&] {
                      prefs()->remove(done);
                      feedback->setIsPresented(true);
                      QQuickItem *sheet = nullptr;
                      ASSERT_TRUE(settleUntil([&] { return (sheet = shownNamed("feedbackSheet")) && isStill(window.get()); }, 5000));
                      auto *form = sheet->property("viewModel").value<QObject *>();
                      QMetaObject::invokeMethod(form, "rate", Q_ARG(int, 5));
                      QMetaObject::invokeMethod(form, "send");
                      ASSERT_TRUE(settleUntil([&] { return form->property("sentOK").toBool(); }, 5000));
                  },
                  [&] { return control(shownNamed("feedbackSheet"), QStringLiteral("Done")); },
                  QStringLiteral("Return"),
                  false,
                  [&] { return !feedback->isPresented() && prefs()->value(done).toBool() && !shownNamed("feedbackSheet"); },
                  [] {}});
}

// The feedback sheet the schedule opens a week in takes the keyboard: Escape is "Not now" (a
// snooze is stored); opened again, a message typed and sent, Return presses "Done", though the
// text box that had the keyboard is gone with the form. From the settings card, the same after a
// send.
TEST_F(AccessibilityScreens, ThePromptedFeedbackSheetTakesTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    AppUpdater::shared()->setIsBannerDismissed(true);
    FeedbackManager *feedback = FeedbackManager::shared();
    QStringList sent;
    FeedbackSheetModel::setDefaultSubmitter([&](std::optional<int>, const QString &message, std::function<void(bool)> done) {
        sent << message;
        done(true);
    });
    const QString nextAsk = feedback->accountKey(FeedbackManager::nextAskKey());
    const QString firstSeen = feedback->accountKey(FeedbackManager::firstSeenKey());

    // A week in: the schedule opens the prompt.
    prefs()->setValue(firstSeen, QDateTime::currentDateTime().addSecs(-FeedbackManager::kFirstAskAfterSeconds - 60));
    feedback->checkIfDue(QDateTime::currentDateTime());
    ASSERT_TRUE(feedback->isPresented());
    ASSERT_TRUE(settleUntil([&] { return shownNamed("feedbackSheet") && isStill(window.get()); }, 5000));
    shoot(QStringLiteral("feedback-prompt"));
    ASSERT_NO_FATAL_FAILURE(pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(settleUntil([&] { return !feedback->isPresented(); }, 3000)) << "Escape did not answer \"Not now\"";
    EXPECT_TRUE(prefs()->contains(nextAsk)) << "no snooze was stored";

    // Again, with a message typed into the form and sent.
    prefs()->remove(nextAsk);
    feedback->checkIfDue(QDateTime::currentDateTime());
    ASSERT_TRUE(feedback->isPresented());
    QQuickItem *sheet = nullptr;
    ASSERT_TRUE(settleUntil([&] { return (sheet = shownNamed("feedbackSheet")) && isStill(window.get()); }, 5000));
    QQuickItem *editor = control(sheet, QStringLiteral("Your feedback"));
    ASSERT_TRUE(editor);
    clickAt(window->mapToGlobal(editor->mapToScene(QPointF(40, 20)).toPoint()));
    ASSERT_TRUE(settleUntil([&] { return editor->hasActiveFocus(); }, 3000)) << "the text box took no click";
    ASSERT_NO_FATAL_FAILURE(typeText(QStringLiteral("calm and useful")));
    QQuickItem *send = control(sheet, QStringLiteral("Send"));
    ASSERT_TRUE(send);
    ASSERT_TRUE(settleUntil([&] { return send->isEnabled(); }, 3000));
    clickAt(window->mapToGlobal(send->mapToScene(QPointF(send->width() / 2, send->height() / 2)).toPoint()));
    ASSERT_TRUE(settleUntil([&] { return control(sheet, QStringLiteral("Done")) != nullptr; }, 3000)) << "the send was not confirmed";
    EXPECT_EQ(sent, QStringList{QStringLiteral("calm and useful")});
    ASSERT_NO_FATAL_FAILURE(pressKeys(QStringLiteral("Return")));
    EXPECT_TRUE(settleUntil([&] { return !feedback->isPresented() && !shownNamed("feedbackSheet"); }, 3000))
        << "Return did not press \"Done\"";

    // From the settings card.
    shell->session->setSelectedTab(QStringLiteral("customize"));
    QQuickItem *open = nullptr;
    ASSERT_TRUE(settleUntil([&] { return (open = named("sendFeedback")) != nullptr; }, 10000));
    open->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_NO_FATAL_FAILURE(pressKeys(QStringLiteral("space")));
    ASSERT_TRUE(settleUntil([&] { return (sheet = shownNamed("feedbackSheet")) && isStill(window.get()); }, 5000))
        << "the card's button did not open the sheet";
    editor = control(sheet, QStringLiteral("Your feedback"));
    ASSERT_TRUE(editor);
    clickAt(window->mapToGlobal(editor->mapToScene(QPointF(40, 20)).toPoint()));
    ASSERT_TRUE(settleUntil([&] { return editor->hasActiveFocus(); }, 3000));
    ASSERT_NO_FATAL_FAILURE(typeText(QStringLiteral("ok")));
    send = control(sheet, QStringLiteral("Send"));
    ASSERT_TRUE(send && settleUntil([&] { return send->isEnabled(); }, 3000));
    clickAt(window->mapToGlobal(send->mapToScene(QPointF(send->width() / 2, send->height() / 2)).toPoint()));
    ASSERT_TRUE(settleUntil([&] { return control(sheet, QStringLiteral("Done")) != nullptr; }, 3000));
    ASSERT_NO_FATAL_FAILURE(pressKeys(QStringLiteral("Return")));
    EXPECT_TRUE(settleUntil([&] { return !shownNamed("feedbackSheet"); }, 3000)) << "Return did not close the card's sheet";
}

// The blocked-apps card's actions: a tile keeps its app open (it leaves the grid), the add tile
// opens the sheet; in the sheet a tile blocks its app, and "Done" (Return) closes it. Each
// pressed three ways.
TEST_F(AccessibilityScreens, TheBlockedAppsCardsActionsAnswerEveryPress)
{
    FakeWorkspace workspace;
    FakeScriptRunner scripts;
    TestLane sweepLane;
    shareSession();
    const QString apps = root() + "/applications";
    QDir().mkpath(apps);
    for (const auto &[id, name] : {std::pair{"org.example.Editor", "Vim"}, std::pair{"org.example.Keys", "Passwords and Keys"},
                                   std::pair{"org.example.Draw", "Drawing"}}) {
        const QString path = apps + "/" + id + ".desktop";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n").arg(QLatin1String(name)).toUtf8());
        workspace.installed.append({id, name, path, ""});
    }
    Workspace::setShared(&workspace);
    AppBlockingManager blocker(&workspace, &scripts, prefs(), standInAccount(), sweepLane);
    blocker.runLater = [](int, std::function<void()>) {};
    AppBlockingManager::setShared(&blocker);
    struct Unshare
    {
        ~Unshare()
        {
            AppBlockingManager::setShared(nullptr);
            Workspace::setShared(nullptr);
        }
    } unshare;
    const auto block = [&] {
        for (const char *id : {"org.example.Editor", "org.example.Keys", "org.example.Draw"})
            blocker.setBlocked(true, QLatin1String(id), QString(), false);
    };
    block();
    load("BlockedAppsCard { objectName: 'card'; x: 40; y: 40; width: 560 }", {900, 700}, QColor(0x15, 0x16, 0x1a));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto *model = qobject_cast<BlockedAppsModel *>(named("card")->property("viewModel").value<QObject *>());
    ASSERT_TRUE(model);
    ASSERT_TRUE(settleUntil([&] { return !model->isLoading(); }, 10000));
    const auto tile = [&](const char *name) -> QQuickItem * {
        for (QQuickItem *t : allNamed("blockedAppTile"))
            if (t->property("name").toString() == QLatin1String(name) && t->opacity() > 0.99)
                return t;
        return nullptr;
    };

    pressEachWay({QStringLiteral("a blocked app's tile"), block, [&] { return tile("Vim"); }, QStringLiteral("space"), true,
                  [&] { return !blocker.isBlocked(QStringLiteral("org.example.Editor"), false); }, [] {}});
    pressEachWay({QStringLiteral("the add tile"), [] {}, [&] { return shownNamed("addAppTile"); }, QStringLiteral("space"), true,
                  [&] { return model->sheet() && shownNamed("addBlockedAppSheet"); },
                  [&] {
                      model->setShowingPicker(false);
                      settleUntil([&] { return !shownNamed("addBlockedAppSheet"); }, 5000);
                  }});
    model->openPicker();
    ASSERT_TRUE(settleUntil([&] { return shownNamed("addBlockedAppSheet") && isStill(window.get()); }, 5000));
    pressEachWay({QStringLiteral("a tile of the add sheet"), [&] { blocker.setBlocked(false, QStringLiteral("org.example.Draw"), QString(), false); },
                  [&] { return tile("Drawing"); }, QStringLiteral("space"), true,
                  [&] { return blocker.isBlocked(QStringLiteral("org.example.Draw"), false); }, [] {}});
    pressEachWay({QStringLiteral("the add sheet's \"Done\""),
                  [&] {
                      if (!shownNamed("addBlockedAppSheet"))
                          model->openPicker();
                  },
                  [&] { return control(shownNamed("addBlockedAppSheet"), QStringLiteral("Done")); }, QStringLiteral("Return"), false,
                  [&] { return !shownNamed("addBlockedAppSheet"); }, [] {}});
}


// The check-in's slider tells its value as a slider's value, within its range; the words the
// views give it ("35 percent") follow in its description, the bus having no words for a value.
// The set-up's time slider is read the same way by the page walk.
TEST_F(AccessibilityScreens, TheCheckInsSliderTellsItsValue)
{
    shareSession();
    load("CheckInPromptView { x: 20; y: 20; width: 496; height: 228; notchWidth: 180; notchHeight: 24; open: true\n"
         "    Component.onCompleted: start(35) }",
         {600, 320}, QColor(0x2a, 0x2d, 0x34));
    QQuickItem *slider = waitForItem("checkInSlider");
    ASSERT_TRUE(slider);
    ASSERT_TRUE(settleUntil([&] { return slider->property("value").toDouble() == 35 && isStill(window.get()); }, 5000));
    const QStringList found = AccessibilityBus::faults(*bus, window->contentItem());
    EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join('\n'));
    const QString path = AccessibilityBus::pathOf(QAccessible::queryAccessibleInterface(slider));
    const auto value = bus->value(path);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, (std::array<double, 3>{35, 0, 100}));
    EXPECT_EQ(bus->name(path), QStringLiteral("How far into your goal"));
    EXPECT_EQ(bus->description(path), QStringLiteral("35 percent"));
}

#include "AccessibilityScreensTest.moc"
