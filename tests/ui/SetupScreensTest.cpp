// The set-up and focus screens drawn on a real X server with the web engine. Run by the
// "setup_screens_xvfb" test; skipped in the plain offscreen run. The pictures are kept where
// SARVEL_SETUP_SHOT_DIR points.
#include "FakeWorkspace.h"
#include "FrameLog.h"
#include "StandInServices.h"
#include "ScreenshotChecks.h"
#include "SharedAppState.h"

#include "session/MeboAppStateManager.h"
#include "setup/SessionSetupModel.h"
#include "setup/WorkspaceLineup.h"
#include "platform/Worker.h"
#include "shield/InstalledAppsScanner.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QVector3D>

class SetupScreens : public ScreenshotTest
{
protected:
    SetupScreens() : ScreenshotTest("SARVEL_SETUP_SHOTS", "SARVEL_SETUP_SHOT_DIR") { shotSettleMs = 600; }

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        session = std::make_unique<SharedSession>(stateServices(Clock::system()));
        const QString apps = root() + "/applications";
        QDir().mkpath(apps);
        for (const auto &[id, name, icon] : {std::tuple{"google-chrome", "Google Chrome", "web-browser"},
                                             {"code", "Visual Studio Code", "accessories-text-editor"},
                                             {"org.gnome.Gedit", "Text Editor", "accessories-text-editor"},
                                             {"steam", "Steam", "applications-games"},
                                             {"org.example.Notes", "Notes", "x-office-document"},
                                             {"org.example.Terminal", "Terminal", "utilities-terminal"}}) {
            const QString path = apps + "/" + id + ".desktop";
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nIcon=%2\n").arg(name, icon).toUtf8());
            workspace.installed.append({id, name, path, QString(id) == "steam" ? "public.app-category.games" : ""});
        }
        Workspace::setShared(&workspace);
        lineup = std::make_unique<WorkspaceLineup>(prefs(), standInAccount());
        WorkspaceLineup::setShared(lineup.get());
        // Scans read the fixture's applications, as the app's lineup reads its workspace.
        lineup->setScanner([this](QObject *context, std::function<void(const QList<InstalledApp> &)> done) {
            InstalledAppsScanner::scanAsync(false, context, std::move(done), &workspace, scans);
        });
        // The lineup this computer begins with: its installed apps, as an activation's scan gives.
        lineup->setInstalledApps(InstalledAppsScanner::scan(false, &workspace));
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        MeboAppStateManager::shared()->resetTimer();
        MeboAppStateManager::shared()->setIsCountdownPresented(false);
        MeboAppStateManager::shared()->setIsSessionSetupPresented(false);
        WorkspaceLineup::setShared(nullptr);
        Workspace::setShared(nullptr);
        session.reset();
        ScreenshotTest::TearDown();
    }
    void load(const QByteArray &body, int height = 720) { ScreenshotTest::load(body, {1100, height}); }
    void load(const QByteArray &body, QSize size) { ScreenshotTest::load(body, size); }
    // The window's smallest size and a wide one.
    static QList<QSize> sizes() { return {QSize(1140, 740), QSize(1600, 1000)}; }
    static QString sizeName(QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }
    // The content panel of the window at that size: the expanded sidebar (236) and 18 of margin
    // on the three other sides.
    static QSize panel(QSize window) { return {window.width() - 236 - 18, window.height() - 36}; }
    QRectF sceneRect(QQuickItem *item) const
    {
        return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
    }
    QRectF windowRect() const { return QRectF(0, 0, window->width(), window->height()); }

    FakeWorkspace workspace;
    ThreadWorker scans; // where the installed applications are read
    std::unique_ptr<WorkspaceLineup> lineup;
    std::unique_ptr<SharedSession> session;
};

TEST_F(SetupScreens, Card)
{
    load("SessionSetupView { objectName: 'subject'; x: 270; y: 60; width: 560; showsCard: true }");
    ASSERT_TRUE(waitShown("workspaceLogo")) << "workspaceLogo never showed its page";
    QQuickItem *picker = named("goalSourcePicker");
    ASSERT_TRUE(picker);
    ASSERT_TRUE(settleUntil([&] { return picker->property("measured").toBool(); }, 30000)) << "the picker's page never measured itself";
    const QImage shot = shoot("setup-card");
    // The goal-source picker whole and inside the card's padding; the hint beside the button.
    const QRectF content = sceneRect(named("subject")).adjusted(24, 24, -24, -24);
    EXPECT_GE(picker->width() + 0.5, picker->implicitWidth()) << "the picker is cut";
    EXPECT_TRUE(content.contains(sceneRect(picker))) << "the picker runs past the card's padding";
    EXPECT_FALSE(sceneRect(named("startHint")).intersects(sceneRect(named("startButton")))) << "the hint runs under the button";
    checkScreen({"What are you working on?", "Type what you're working on to start"});
    EXPECT_GT(inkedPixels(shot, rectOf("subject"), QColor(0x0b, 0x0b, 0x0f)), 3000);
    EXPECT_GT(inkedPixels(shot, rectOf("workspaceLogo"), QColor(0x0b, 0x0b, 0x0f)), 40);
    EXPECT_GT(inkedPixels(shot, rectOf("workspaceTiles"), QColor(0x0b, 0x0b, 0x0f)), 300);

    // The tiles: the cards' shape, laid out 6 below the wrap layout's top and 6 above its foot.
    expectCardShape("workspaceTileShape", 16);
    expectCardShape("editLineupTileShape", 16);
    QQuickItem *tiles = named("workspaceTiles");
    double top = 1e9, bottom = 0;
    for (QQuickItem *tile : tiles->childItems()) {
        if (!tile->isVisible() || tile->inherits("QQuickRepeater"))
            continue;
        top = std::min(top, tile->y());
        bottom = std::max(bottom, tile->y() + tile->height());
    }
    EXPECT_DOUBLE_EQ(top, 6);
    EXPECT_DOUBLE_EQ(tiles->height(), bottom + 6);
}

TEST_F(SetupScreens, Editor)
{
    lineup->presentEditor();
    load("WorkspaceLineupOverlay { objectName: 'subject'; anchors.fill: parent }");
    QQuickItem *grid = waitForItem("lineupGrid", 10000);
    ASSERT_TRUE(grid);
    if (grid->property("count").toInt() == 0) {
        QSignalSpy counted(grid, SIGNAL(countChanged()));
        ASSERT_TRUE(counted.wait(10000));
    }
    // Every app of the fixture's applications folder.
    EXPECT_EQ(grid->property("count").toInt(), 6);
    const QImage shot = shoot("lineup-editor");
    EXPECT_GT(inkedPixels(shot, rectOf("lineupGrid"), QColor(8, 8, 11)), 400);
    expectCardShape("lineupAppTileShape", 16);
}

// The own-goal card's time limit rolls its changed digits as the set-up card's minutes do, and
// its goal field has the cards' corners.
TEST_F(SetupScreens, OwnGoalCardRollsItsMinutes)
{
    load("FocusOwnGoalCard { objectName: 'subject'; x: 40; y: 40; width: 420 }", QSize(520, 400));
    QQuickItem *card = named("subject");
    ASSERT_TRUE(card);
    QObject *own = card->property("viewModel").value<QObject *>();
    ASSERT_TRUE(own);
    own->setProperty("goal", QStringLiteral("Outline the lab report"));
    ASSERT_TRUE(settleUntilStill(window.get(), 5000));
    QQuickItem *value = named("ownGoalMinutes");
    ASSERT_TRUE(value && !value->childItems().isEmpty());
    QQuickItem *minutes = value->childItems().first();
    const auto rolling = [&] {
        int n = 0;
        for (QQuickItem *place : minutes->childItems())
            n += place->property("progress").isValid() && place->property("progress").toDouble() < 0.999;
        return n;
    };
    EXPECT_EQ(minutes->property("text").toString(), QStringLiteral("25"));
    QMetaObject::invokeMethod(own, "setMinutesFromSlider", Q_ARG(double, 30));
    EXPECT_EQ(rolling(), 2) << "both digits of 25 → 30 roll";
    ASSERT_TRUE(settleUntil([&] { return rolling() == 0; }, 3000)) << "the digits never came to rest";
    EXPECT_EQ(minutes->property("text").toString(), QStringLiteral("30"));
    QMetaObject::invokeMethod(own, "setMinutesFromSlider", Q_ARG(double, 35));
    EXPECT_EQ(rolling(), 1) << "30 → 35 rolls the units alone";
    ASSERT_TRUE(settleUntil([&] { return rolling() == 0; }, 3000));
    shoot(QStringLiteral("own-goal-card"));
    checkScreen({"YOUR OWN GOAL", "TIME LIMIT", "Start 35 min focus"});
    expectCardShape("ownGoalFieldShape", 12);
}

// The set-up modal's card: the focus accent glows from its top-leading corner, fading evenly to
// nothing 520 points away, cut to the card's corners.
TEST_F(SetupScreens, ModalCardGlowReachesItsFullRadius)
{
    load("ModalCardSurface { x: 40; y: 40; width: 640; height: 560; accent: 'white' }", QSize(760, 680));
    const QImage shot = shoot(QStringLiteral("modal-card-glow"));
    const QColor base(8, 8, 11);
    for (const double d : {60.0, 200.0, 320.0, 420.0, 500.0, 600.0}) {
        SCOPED_TRACE(d);
        const QPoint at(40 + int(d / std::sqrt(2.0)), 40 + int(d / std::sqrt(2.0)));
        const double shown = std::hypot(at.x() + 0.5 - 40, at.y() + 0.5 - 40);
        const double glow = 0.14 * std::max(0.0, 1 - shown / 520);
        const QColor c = shot.pixelColor(at);
        EXPECT_NEAR(c.red(), base.red() + glow * (255 - base.red()), 2.5);
        EXPECT_NEAR(c.blue(), base.blue() + glow * (255 - base.blue()), 2.5);
    }
}

TEST_F(SetupScreens, FocusPageSetUpFace)
{
    // Tall enough that the timer card below the hero is on screen without scrolling.
    load("MeboFocusSessionView { objectName: 'subject'; anchors.fill: parent }", 1000);
    ASSERT_TRUE(waitShown("focusHero")) << "focusHero never showed its page";
    const QImage shot = shoot("focus-setup-face");
    EXPECT_GT(inkedPixels(shot, rectOf("focusHero"), QColor(0x0b, 0x0b, 0x0f)), 400);
    EXPECT_GT(inkedPixels(shot, rectOf("timerDigits"), QColor(0x0b, 0x0b, 0x0f)), 50);
}

TEST_F(SetupScreens, FocusPageSessionFace)
{
    MeboAppStateManager::shared()->startSession(QStringLiteral("Write the essay introduction"), 25, QString(), false);
    MeboAppStateManager::shared()->setIsCountdownPresented(false);
    load("MeboFocusSessionView { objectName: 'subject'; anchors.fill: parent }");
    ASSERT_TRUE(waitShown("dialTime")) << "dialTime never showed its page";
    const QImage shot = shoot("focus-session-face");
    EXPECT_GT(inkedPixels(shot, rectOf("dialTime"), QColor(0x0b, 0x0b, 0x0f)), 100);
    EXPECT_GT(inkedPixels(shot, rectOf("sessionFace"), QColor(0x0b, 0x0b, 0x0f)), 5000);
}

TEST_F(SetupScreens, Countdown)
{
    MeboAppStateManager::shared()->startSession(QStringLiteral("Write the essay introduction"), 25, QString(), false);
    load("FocusCountdownView { objectName: 'subject'; anchors.fill: parent }");
    ASSERT_TRUE(waitShown("dialTime")) << "dialTime never showed its page";
    const QImage shot = shoot("countdown");
    EXPECT_GT(inkedPixels(shot, rectOf("dialTime"), QColor(0x0b, 0x0b, 0x0f)), 100);
    EXPECT_GT(inkedPixels(shot, rectOf("countdownGoal"), QColor(0x0b, 0x0b, 0x0f)), 100);
}

// The set-up modal opened over the focus page: in every frame in which its form shows, the goal
// picker's choices are drawn whole, by the picker itself until its page is ready and by the page
// after, so the picker never comes after the card; the first frame of the form shows them.
TEST_F(SetupScreens, SetupModalPickerStandsWithItsForm)
{
    for (const QSize size : sizes()) {
        SCOPED_TRACE(sizeName(size).toStdString());
        load("MeboFocusSessionView { objectName: 'subject'; anchors.fill: parent }", size);
        ASSERT_TRUE(waitPagesShown()) << "the focus page's own pages never showed";
        struct Frame
        {
            double form = 0;
            double choices = 0;
        };
        FrameLog<Frame> log(window.get(), [this] {
            QQuickItem *picker = window->findChild<QQuickItem *>(QStringLiteral("goalSourcePicker"));
            return Frame{shownOpacity(window->findChild<QQuickItem *>(QStringLiteral("setupCard"))),
                         picker ? pickerChoicesDrawn(picker) : 0};
        });
        MeboAppStateManager::shared()->setIsSessionSetupPresented(true);
        QImage first;
        ASSERT_TRUE(settleUntil(
            [&] {
                if (shownOpacity(named("setupCard")) < 0.5)
                    return false;
                first = window->grabWindow().convertToFormat(QImage::Format_RGB32);
                return true;
            },
            20000, 5));
        const QString dir = qEnvironmentVariable("SARVEL_SETUP_SHOT_DIR");
        if (!dir.isEmpty())
            first.save(dir + "/setup-modal-form-first-frame-" + sizeName(size) + ".png");
        const QRect picker = sceneRect(named("goalSourcePicker")).toRect();
        EXPECT_GT(inkedPixels(first, picker, first.pixelColor(picker.left() - 2, picker.center().y()), 1, 240), 150)
            << "the picker's choices are not drawn in the form's first frame";

        // On until the page has taken over from the stand-in.
        ASSERT_TRUE(settleUntil([&] { return pickerPageShown(named("goalSourcePicker")) >= 1; }, 60000))
            << "the picker's page never showed";
        int formFrames = 0;
        for (const Frame &f : log.frames) {
            if (f.form <= 0.01)
                continue;
            ++formFrames;
            EXPECT_GE(f.choices, 0.99) << "a frame shows the form with " << f.choices << " of its picker";
        }
        EXPECT_GT(formFrames, 1);
        // The stand-in took the page's place and size, so the form did not move when it left.
        QQuickItem *pickerItem = named("goalSourcePicker");
        EXPECT_TRUE(pickerItem->property("measured").toBool());
        QQuickItem *standIn = named("pickerStandIn");
        EXPECT_TRUE(standIn) << "the picker has no stand-in";
        if (standIn) {
            EXPECT_NEAR(standIn->implicitWidth(), pickerItem->implicitWidth(), 4);
            EXPECT_NEAR(standIn->implicitHeight(), pickerItem->implicitHeight(), 2);
        }
        MeboAppStateManager::shared()->setIsSessionSetupPresented(false);
    }
}

// The modal over the focus page with a goal of 5,000 characters: the field stops at three lines
// and scrolls inside, its text is drawn, the Start button stays in view, and the tiles show
// the installed lineup by name.
TEST_F(SetupScreens, SetupModalWithALongGoal)
{
    for (const QSize size : sizes()) {
        SCOPED_TRACE(sizeName(size).toStdString());
        MeboAppStateManager::shared()->setIsSessionSetupPresented(true);
        load("MeboFocusSessionView { objectName: 'subject'; anchors.fill: parent }", size);
        QQuickItem *card = waitForItem("setupModalCard");
        ASSERT_TRUE(card);
        QQuickItem *form = named("setupCard");
        ASSERT_TRUE(form);
        ASSERT_TRUE(settleUntil([&] { return form->opacity() == 1.0; }, 3000));
        SessionSetupModel *model = qvariant_cast<SessionSetupModel *>(form->property("viewModel"));
        ASSERT_TRUE(model);
        QString goal;
        while (goal.size() < 5000)
            goal += QStringLiteral("Draft the methods section of the biology lab report and check every figure. ");
        goal.truncate(5000);
        model->setManualGoal(goal);

        QQuickItem *field = named("goalField");
        ASSERT_TRUE(field);
        const double line = field->property("lineHeight").toDouble();
        ASSERT_GT(line, 10);
        ASSERT_TRUE(settleUntil([&] { return field->height() > 2.5 * line; }, 2000));
        EXPECT_LE(field->height(), 3 * line + 0.5);
        EXPECT_TRUE(field->property("interactive").toBool()) << "the goal scrolls inside its field";

        // Tiles: one per app of this computer's lineup, each with its name.
        QStringList tileNames;
        for (const WorkspaceLineup::Entry &e : lineup->apps())
            tileNames << e.tileName;
        EXPECT_EQ(tileNames, (QStringList{"Chrome", "VS Code"}));
        QStringList shown;
        for (QQuickItem *tile : named("workspaceTiles")->childItems()) {
            for (QQuickItem *child : tile->childItems()) {
                if (child->objectName() == QLatin1String("tileLabel"))
                    shown << child->property("text").toString();
            }
        }
        EXPECT_EQ(shown, tileNames);

        const QImage shot = shootWhenShown("setup-modal-long-goal-" + sizeName(size));
        const QRectF start = sceneRect(named("startButton"));
        EXPECT_TRUE(windowRect().contains(start)) << "the Start button is in view";
        EXPECT_TRUE(sceneRect(card).contains(start));
        EXPECT_GT(inkedPixels(shot, sceneRect(field).toRect(), QColor(8, 8, 11)), 150) << "the goal's text is drawn";
        EXPECT_GT(inkedPixels(shot, sceneRect(named("workspaceTiles")).toRect(), QColor(8, 8, 11)), 300);
        EXPECT_NEAR(card->width(), 640, 0.5);
        // Nothing of the card's glow or shadow shows square past its rounded shape: beside the
        // card and in its corner the backdrop is no lighter than further out (a shadow may
        // darken it; a band of the accent glow would light it).
        const QRectF cardRect = sceneRect(card);
        const auto mean = [&](const QRectF &area) {
            double r = 0, g = 0, b = 0;
            int n = 0;
            const QRect a = area.toRect().intersected(shot.rect());
            for (int y = a.top(); y <= a.bottom(); ++y)
                for (int x = a.left(); x <= a.right(); ++x, ++n) {
                    const QColor c = shot.pixelColor(x, y);
                    r += c.red(), g += c.green(), b += c.blue();
                }
            return n ? QVector3D(r / n, g / n, b / n) : QVector3D();
        };
        const QVector3D far = mean(QRectF(qMax(0.0, cardRect.left() - 110), cardRect.top() + 30, 20, 60));
        for (const QRectF &near : {QRectF(cardRect.left() - 36, cardRect.top() + 30, 30, 60),
                                   QRectF(cardRect.left() + 1, cardRect.top() + 1, 4, 4)}) {
            const QVector3D seen = mean(near);
            EXPECT_LE(seen.x(), far.x() + 4) << "red beside the card";
            EXPECT_LE(seen.z(), far.z() + 4) << "a lit band beside the card or in its corner";
        }
        checkScreen({"Start a focus session", "Cancel", "What are you working on?", "Where you'll work", "How long", "Chrome",
                     "VS Code", "Start 25 min in Google Chrome"});
        MeboAppStateManager::shared()->setIsSessionSetupPresented(false);
    }
}

// Scrolled by 300: the hero has slid towards the left and the column towards the right, from a
// column that rested centred under the hero; deeper, cards fade out under the header.
TEST_F(SetupScreens, FocusPageScrolled)
{
    for (const QSize size : sizes()) {
        SCOPED_TRACE(sizeName(size).toStdString());
        load("MeboFocusSessionView { objectName: 'subject'; anchors.fill: parent }", panel(size));
        ASSERT_TRUE(waitShown("focusHero")) << "focusHero never showed its page";
        QQuickItem *hero = named("focusHeroFrame");
        QQuickItem *column = named("focusColumn");
        auto *scroller = qobject_cast<QQuickItem *>(named("focusScroller"));
        ASSERT_TRUE(hero && column && scroller);
        const QImage rest = shoot("focus-page-rest-" + sizeName(size));
        const QRectF heroRest = sceneRect(hero), columnRest = sceneRect(column);
        EXPECT_NEAR(columnRest.center().x(), heroRest.center().x(), 1.0) << "the column rests centred under the hero";
        EXPECT_GT(columnRest.top(), heroRest.bottom());

        scroller->setProperty("contentY", 300);
        // The smoothing catches up within a couple of seconds.
        ASSERT_TRUE(settleUntil([&] { return std::abs(sceneRect(hero).left() - heroRest.left()) > 100; }, 4000))
            << "the hero never moved";
        settleFor(2500);
        shoot("focus-page-scrolled-300-" + sizeName(size));
        const QRectF heroNow = sceneRect(hero), columnNow = sceneRect(column);
        EXPECT_LT(heroNow.left(), heroRest.left() - 100);
        EXPECT_GT(columnNow.left(), columnRest.left() + 100);
        EXPECT_FALSE(heroNow.intersects(columnNow)) << "hero and column stand side by side";
        const QRectF header = sceneRect(named("focusHeader"));
        EXPECT_GE(columnNow.top(), header.bottom() - 1) << "at 300 the column is still below the header";
        // The set-up card's own texts are scrolled under the header by now.
        checkScreen({"Deep work session with an optional distraction shield."});

        // Far down, the cards pass under the header and fade out there.
        scroller->setProperty("contentY", 900);
        settleFor(3000);
        const QImage deep = shoot("focus-page-scrolled-900-" + sizeName(size));
        // The mask is clear at the top: at most a tenth of a card shows through there.
        const QRectF band(sceneRect(column).left(), 0, sceneRect(column).width(), header.height() * 0.08);
        EXPECT_LT(sceneRect(column).top(), 0) << "the column passes under the header";
        EXPECT_LT(inkedPixels(deep, band.toRect(), kPageBackground, 2, 100), 5) << "no card shows at the header's top";
        // Over the header's title and subtitle (all of it but its bottom padding) the page looks
        // as it did with the column far below: nothing passing under them shows through.
        const QRect texts = QRectF(header.left(), 0, header.width(), header.bottom() - 16).toRect();
        int showing = 0;
        for (int y = texts.top(); y < texts.bottom(); y += 2)
            for (int x = texts.left(); x < texts.right(); x += 2) {
                const QColor a = rest.pixelColor(x, y), b = deep.pixelColor(x, y);
                showing += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 30;
            }
        EXPECT_LT(showing, 20) << "cards show through the header's texts";
    }
}

// The countdown in the content panel of the smallest window: "Working on" stands clear of the
// top, and the view scrolls until "Choose blocked apps…" is in view.
TEST_F(SetupScreens, CountdownAtTheSmallestWindow)
{
    MeboAppStateManager::shared()->startSession(QStringLiteral("Write the essay introduction"), 25, QString(), false);
    load("FocusCountdownView { objectName: 'subject'; anchors.fill: parent }", panel(QSize(1140, 740)));
    ASSERT_TRUE(waitShown("dialTime")) << "dialTime never showed its page";
    shoot("countdown-minimum-top");
    EXPECT_GE(sceneRect(named("countdownStatus")).top(), 28 - 0.5);
    auto *scroll = named("countdownScroll");
    ASSERT_TRUE(scroll);
    const double overflow = scroll->property("contentHeight").toDouble() - scroll->height();
    EXPECT_GT(overflow, 0) << "the view is taller than the panel and scrolls";
    scroll->setProperty("contentY", std::max(0.0, overflow));
    const QImage shot = shoot("countdown-minimum-scrolled");
    EXPECT_TRUE(windowRect().contains(sceneRect(named("chooseBlockedApps"))));
    EXPECT_GT(inkedPixels(shot, sceneRect(named("chooseBlockedApps")).toRect()), 20);
    checkScreen({"Working on", "Write the essay introduction", "Focused", "Blocked", "Ends", "Choose blocked apps\u2026"});
}

// The running page: the focus page's session face in the panel of both window sizes.
TEST_F(SetupScreens, RunningPage)
{
    for (const QSize size : sizes()) {
        SCOPED_TRACE(sizeName(size).toStdString());
        MeboAppStateManager::shared()->startSession(QStringLiteral("Write the essay introduction"), 25, QString(), false);
        MeboAppStateManager::shared()->setIsCountdownPresented(false);
        load("MeboFocusSessionView { objectName: 'subject'; anchors.fill: parent }", panel(size));
        ASSERT_TRUE(waitShown("dialTime")) << "dialTime never showed its page";
        const QImage shot = shoot("running-page-" + sizeName(size));
        EXPECT_GT(inkedPixels(shot, rectOf("dialTime")), 100);
        checkScreen({"Deep work session with an optional distraction shield.", "Pause Focus", "Reset"});
        MeboAppStateManager::shared()->resetTimer();
    }
}

// The set-up form's motion, as a student meets it in the modal over the focus page: the number
// of minutes rolls to a new value; a change between two installed apps cross-fades their icons;
// the "+" tile's tooltip goes when the lineup editor opens over it.
TEST_F(SetupScreens, SetupFormMotion)
{
    const QList<InstalledApp> installed = InstalledAppsScanner::scan(false, &workspace);
    for (const InstalledApp &app : installed)
        if (app.name == QLatin1String("Text Editor") || app.name == QLatin1String("Terminal"))
            lineup->add(app);
    MeboAppStateManager::shared()->setIsSessionSetupPresented(true);
    load("MeboFocusSessionView { objectName: 'subject'; anchors.fill: parent }", panel(QSize(1140, 740)));
    QQuickItem *form = waitForItem("setupCard");
    ASSERT_TRUE(form);
    ASSERT_TRUE(settleUntil([&] { return form->opacity() == 1.0; }, 3000));
    auto *card = qvariant_cast<SessionSetupModel *>(form->property("viewModel"));
    ASSERT_TRUE(card);

    // The minutes: 25 to 30 rolls both digits, then they stand still on "30".
    QQuickItem *minutes = named("durationMinutes");
    ASSERT_TRUE(minutes);
    const auto rolling = [&] {
        int n = 0;
        for (QQuickItem *place : minutes->childItems())
            n += place->property("progress").isValid() && place->property("progress").toDouble() < 0.999;
        return n;
    };
    card->setDurationFromSlider(30);
    EXPECT_EQ(rolling(), 2) << "both digits of 25 → 30 roll";
    ASSERT_TRUE(settleUntil([&] { return rolling() == 0; }, 3000)) << "the digits never came to rest";
    EXPECT_EQ(minutes->property("text").toString(), QStringLiteral("30"));
    card->setDurationFromSlider(35);
    EXPECT_EQ(rolling(), 1) << "30 → 35 rolls the units alone";
    settleUntil([&] { return rolling() == 0; }, 3000);

    // Two installed apps: the old icon fades out while the new one fades in, then only the new
    // one stays.
    const auto clickTile = [&](const QString &label) {
        for (QQuickItem *tile : named("workspaceTiles")->childItems())
            for (QQuickItem *child : tile->childItems())
                if (child->objectName() == QLatin1String("tileLabel") && child->property("text").toString() == label) {
                    QTest::mouseClick(window.get(), Qt::LeftButton, {},
                                      tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint());
                    return true;
                }
        return false;
    };
    QQuickItem *iconA = named("workspaceIconA"), *iconB = named("workspaceIconB");
    ASSERT_TRUE(iconA && iconB);
    const auto shownIcons = [&] { return int(iconA->opacity() > 0.01) + int(iconB->opacity() > 0.01); };
    // Every frame of the fades is seen, not only those a look every 50 ms happens on: a loaded
    // machine draws a 150 ms fade in a few frames.
    bool bothShown = false;
    for (QQuickItem *icon : {iconA, iconB})
        QObject::connect(icon, &QQuickItem::opacityChanged, icon, [&] { bothShown = bothShown || shownIcons() == 2; });
    ASSERT_TRUE(clickTile(QStringLiteral("Text Editor")));
    ASSERT_TRUE(settleUntil([&] { return card->logoKind() == SessionSetupModel::LogoKind::Icon && shownIcons() == 1; }, 3000));
    settleFor(300);
    bothShown = false;
    ASSERT_TRUE(clickTile(QStringLiteral("Terminal")));
    ASSERT_TRUE(settleUntil([&] { return bothShown; }, 1000)) << "the icons do not cross-fade";
    EXPECT_TRUE(settleUntil([&] { return shownIcons() == 1; }, 2000)) << "the old icon stays";
    QQuickItem *front = iconA->opacity() > 0.5 ? iconA : iconB;
    EXPECT_EQ(front->property("source").toString(), card->logoIconSource());
    // The icon is the app's own, drawn from its path as a data URL, and its picture loads.
    EXPECT_TRUE(card->logoIconSource().startsWith(QLatin1String("data:image/png;base64,")));
    QQuickItem *picture = front->childItems().value(0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->property("status").toInt(), 1) << "the icon's picture is ready";

    // The "+" tile's tooltip shows under the pointer and goes when the editor opens over it.
    QQuickItem *plus = named("editLineupTile");
    ASSERT_TRUE(plus);
    const QPoint plusCentre = plus->mapToScene(QPointF(plus->width() / 2, plus->height() / 2)).toPoint();
    QTest::mouseMove(window.get(), plusCentre);
    QObject *tip = nullptr;
    ASSERT_TRUE(settleUntil(
        [&] {
            for (QObject *o : plus->children())
                if (o->property("shown").isValid() && o->property("visible").toBool())
                    tip = o;
            return tip != nullptr;
        },
        3000))
        << "no tooltip under the pointer";
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, plusCentre);
    ASSERT_TRUE(settleUntil([&] { return lineup->isEditorPresented(); }, 2000));
    EXPECT_TRUE(settleUntil([&] { return !tip->property("visible").toBool(); }, 2000)) << "the tooltip stays over the editor";
    shoot(QStringLiteral("lineup-editor-over-the-modal"), 400);
    lineup->dismissEditor();
}

// The focus page: the hero is cut to its rounded corners, and the two faces cross-fade (the
// set-up face stays while it fades out) when a session starts and when it is reset.
TEST_F(SetupScreens, FocusPageFacesAndHeroCorners)
{
    load("MeboFocusSessionView { objectName: 'subject'; anchors.fill: parent }", panel(QSize(1140, 740)));
    ASSERT_TRUE(waitShown("focusHero")) << "focusHero never showed its page";
    const QImage shot = shoot("focus-hero-corners");
    const QRect hero = rectOf("focusHeroFrame");
    ASSERT_FALSE(hero.isEmpty());
    // The dither fills its frame: its corner squares stay page-coloured, its middle does not.
    const QRect corner(hero.topLeft(), QSize(5, 5)), middle(hero.center(), QSize(5, 5));
    EXPECT_EQ(inkedPixels(shot, corner, kPageBackground, 1, 30), 0) << "the hero's corner is square";
    EXPECT_GT(inkedPixels(shot, QRect(hero.left() + hero.width() / 2, hero.top() + 2, 20, 20), kPageBackground, 1, 30)
                  + inkedPixels(shot, middle, kPageBackground, 1, 30),
              0);

    QQuickItem *setupFace = named("setupFace"), *sessionFace = named("sessionFace");
    ASSERT_TRUE(setupFace && sessionFace);
    const auto holds = [](QQuickItem *loader) { return loader->property("item").value<QQuickItem *>() != nullptr; };
    MeboAppStateManager::shared()->startSession(QStringLiteral("Write the essay introduction"), 25, QString(), false);
    MeboAppStateManager::shared()->setIsCountdownPresented(false);
    EXPECT_TRUE(holds(setupFace) && holds(sessionFace)) << "the set-up face went at once: no cross-fade";
    ASSERT_TRUE(settleUntil([&] { return !holds(setupFace) && sessionFace->opacity() == 1.0; }, 3000));

    MeboAppStateManager::shared()->resetTimer();
    EXPECT_TRUE(holds(setupFace) && holds(sessionFace)) << "the session face went at once: no cross-fade";
    EXPECT_TRUE(settleUntil([&] { return !holds(sessionFace) && setupFace->opacity() == 1.0; }, 3000));
}
