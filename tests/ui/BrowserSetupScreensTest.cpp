// The browser set-up sheet drawn on a real X server, opened the way a student opens it: from the
// Permissions card's "Set up browsers". Run by the "browser_setup_xvfb" test; skipped in the plain
// offscreen run. The pictures are kept where SARVEL_BROWSER_SETUP_SHOT_DIR points.
#include "FakeMediaPlayers.h"
#include "StandInServices.h"
#include "PlanningServices.h"
#include "ScreenshotChecks.h"
#include "TestLane.h"

#include "foundation/Clock.h"
#include "platform/Worker.h"
#include "screentime/NowPlayingService.h"

#include "settings/BrowserBridgeFiles.h"
#include "settings/CrxPacker.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace BF = BrowserBridgeFiles;

// Records the addresses the view asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

class BrowserSetupScreens : public ScreenshotTest
{
protected:
    BrowserSetupScreens() : ScreenshotTest("SARVEL_BROWSER_SETUP_SHOTS", "SARVEL_BROWSER_SETUP_SHOT_DIR") { shotSettleMs = 600; }

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        // A home of its own, where every browser of the table has run once.
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "SARVEL_BROWSER_EXTENSION", "SARVEL_BROWSER_HOST"})
            saved.append({name, qgetenv(name)});
        const QString home = root() + "/home";
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
        const QString ext = root() + "/app/browser-extension";
        const QString key = QString::fromLatin1(CrxPacker::publicKeyDer(CrxPacker::generatePrivateKey()).toBase64());
        write(ext + "/manifest.json",
              QJsonDocument(QJsonObject{{"manifest_version", 3}, {"version", "1.0.0"}, {"key", key}}).toJson());
        write(ext + "/bridge.js", "// bridge");
        write(ext + "/firefox/manifest.json", R"({"browser_specific_settings":{"gecko":{"id":"bridge@sarvel.app"}}})");
        write(root() + "/app/sarvel-browser-host", "#!/bin/sh\n");
        QFile::setPermissions(root() + "/app/sarvel-browser-host", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        qputenv("SARVEL_BROWSER_EXTENSION", QFile::encodeName(ext));
        qputenv("SARVEL_BROWSER_HOST", QFile::encodeName(root() + "/app/sarvel-browser-host"));
        const BF::Paths paths = BF::Paths::standard();
        for (const BF::Browser &b : BF::browsers())
            QDir().mkpath(paths.browserFolder(b));
        // A folder to show reaches this recorder, not the desktop's file manager.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &shown, "open");
        shareSession();
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        for (const auto &[name, value] : saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        ScreenshotTest::TearDown();
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The Permissions card on the settings page's background, in a window of `size`.
    void openSheet(QSize size)
    {
        load("Item { anchors.fill: parent\n"
             " PermissionsCard { x: 40; y: 40; width: 420 }\n"
             "}",
             size, QColor(0x0b, 0x0b, 0x0f));
        QQuickItem *button = waitForItem("setUpBrowsers");
        ASSERT_TRUE(button);
        grabPage();
        QMetaObject::invokeMethod(button, "clicked");
        ASSERT_TRUE(settleUntil(
            [&] {
                QQuickItem *content = named("browserSetupContent");
                return content && content->isVisible() &&
                    !content->property("viewModel").value<QObject *>()->property("loading").toBool();
            },
            10000));
    }
    QObject *model() { return named("browserSetupContent")->property("viewModel").value<QObject *>(); }
    // The window before the sheet opens, to compare the page behind the sheet with.
    void grabPage()
    {
        settleFor(shotSettleMs);
        page = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    }
    // A sheet over the page dims all of the window behind it, as the app's other sheets do;
    // without that, the part of a card it covers reads as cut at the sheet's edge.
    void expectScrim(const QImage &shot)
    {
        const QRectF all(0, 0, window->width(), window->height());
        bool dimmed = false;
        QList<QQuickItem *> queue{window->contentItem()};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            queue += item->childItems();
            if (!item->parentItem() || !ScreenCheck::inherits(item->parentItem(), "QQuickOverlay") ||
                ScreenCheck::inherits(item, "QQuickPopupItem") || !ScreenCheck::shown(item))
                continue;
            const QColor color = item->property("color").value<QColor>();
            if (ScreenCheck::sceneRect(item).contains(all) && color.alphaF() * item->opacity() >= 0.3)
                dimmed = true;
        }
        EXPECT_TRUE(dimmed) << "the sheet stands over the page with nothing dimming it";
        // Beside the sheet, the page and the card's corner are drawn darker than before it opened.
        ASSERT_EQ(page.size(), shot.size());
        const QRect card = rectOf("permissionsCard").isEmpty() ? rectOf("otherMediaCard") : rectOf("permissionsCard");
        QList<QPoint> points{QPoint(shot.width() - 8, shot.height() - 8)};
        if (!card.isEmpty())
            points.append(QPoint(card.left() + 8, card.bottom() - 8));
        for (const QPoint &p : points) {
            const QColor before = page.pixelColor(p);
            const QColor after = shot.pixelColor(p);
            EXPECT_LE(after.lightness(), before.lightness() * 3 / 4 + 1)
                << "not dimmed behind the sheet at " << p.x() << "," << p.y() << ": " << before.name().toStdString() << " -> "
                << after.name().toStdString();
        }
    }
    // Presses a row's button and waits until its work is back.
    void press(const char *browser)
    {
        QQuickItem *button = named(QByteArray("browserAction_") + browser);
        ASSERT_TRUE(button) << browser;
        QMetaObject::invokeMethod(button, "clicked");
        ASSERT_TRUE(settleUntil([&] { return BF::isSetUp(BF::Paths::standard(), QString::fromLatin1(browser)); }, 20000))
            << browser;
        ASSERT_TRUE(settleUntil([&] { return named(QByteArray("browserAction_") + browser)->isEnabled(); }, 5000));
    }
    static QList<QSize> sizes() { return {QSize(1140, 740), QSize(1600, 1000)}; }
    static QString sizeName(QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

    QList<std::pair<const char *, QByteArray>> saved;
    UrlRecorder shown;
    QImage page;
};

TEST_F(BrowserSetupScreens, OneRowPerInstalledBrowserThenWhatComesNext)
{
    for (const QSize size : sizes()) {
        SCOPED_TRACE(sizeName(size).toStdString());
        // Each run starts with nothing added.
        for (const BF::Browser &b : BF::browsers())
            BF::remove(BF::Paths::standard(), b.id);
        openSheet(size);
        ASSERT_EQ(model()->property("hasBrowsers").toBool(), true);
        expectScrim(shoot("browser-setup-" + sizeName(size)));
        // What the extension reads tab addresses for, as the permissions row and the screen-time
        // card tell it: all three uses.
        checkScreen({"Set up browsers",
                     "Add the Sarvel extension to each browser you use. It reads tab addresses only to close blocked "
                     "tabs, count site time and find media.",
                     "Chromium", "Google Chrome", "Brave", "Microsoft Edge", "Vivaldi", "Firefox", "Add Sarvel", "Done",
                     "Firefox needs a signed copy of the extension."});
        // Firefox takes no unsigned copy: nothing to add there.
        EXPECT_TRUE(rectOf("browserAction_firefox-esr").isEmpty());
        // The sheet stands inside the window.
        const QRect sheet = rectOf("browserSetupContent");
        EXPECT_TRUE(QRect(0, 0, size.width(), size.height()).contains(sheet)) << sheet.y() << " " << sheet.height();

        press("chromium");
        press("google-chrome");
        expectScrim(shoot("browser-setup-added-" + sizeName(size)));
        checkScreen({"Restart Chromium to finish.",
                     "Chromium's Safety Check may call Sarvel unsafe and recommend removing it. Keep it, or blocked tabs stay open.",
                     "Open the browser's extensions page, turn on Developer mode, choose Load unpacked and pick this folder.",
                     "Firefox needs a signed copy of the extension.", "Allow it in private windows too, or those tabs stay open.",
                     "Remove"});
        // Chrome's row names the folder to pick, and the folder was shown in the file manager.
        EXPECT_FALSE(rectOf("unpackedFolder_google-chrome").isEmpty());
        EXPECT_TRUE(rectOf("unpackedFolder_chromium").isEmpty());
        EXPECT_EQ(shown.urls, QList<QUrl>({QUrl::fromLocalFile(BF::Paths::standard().unpackedFolder())}));
        shown.urls.clear();
        // Rows out of sight show a scroll bar.
        QQuickItem *rowsView = named("browserRows");
        ASSERT_TRUE(rowsView);
        if (rowsView->property("contentHeight").toReal() > rowsView->height()) {
            EXPECT_FALSE(rectOf("browserRowsScrollBar").isEmpty()) << "rows are hidden with nothing to say so";
        }
        const QRect added = rectOf("browserSetupContent");
        EXPECT_TRUE(QRect(0, 0, size.width(), size.height()).contains(added)) << added.y() << " " << added.height();

        // "Done" closes the sheet and its model with it.
        QPointer<QObject> rows = model();
        QMetaObject::invokeMethod(named("browserSetupDone"), "clicked");
        EXPECT_TRUE(settleUntil([&] { return rows.isNull(); }, 3000)) << "the closed sheet's model is kept";
    }
}

// The other way in: the other-media card's "Allow browsers", shown while a browser runs.
TEST_F(BrowserSetupScreens, AllowBrowsersOpensTheSameSheet)
{
    PlanningServices planning;
    ManualClock clock;
    FakeMediaPlayers players;
    TestLane lane;
    NowPlayingService::Environment env(clock, players, *prefs(), *standInAccount(), lane);
    env.sleep = [](int) {};
    NowPlayingService nowPlaying(env);
    NowPlayingService::setShared(&nowPlaying);
    players.put(FakeMediaPlayers::player(QStringLiteral("google-chrome"), QStringLiteral("Playing"), QStringLiteral("Lecture")));
    nowPlaying.start();
    ASSERT_TRUE(lane.settle());

    load("Item { anchors.fill: parent\n OtherMediaCard { x: 40; y: 40; width: 420 }\n}", QSize(1140, 740),
         QColor(0x0b, 0x0b, 0x0f));
    QQuickItem *allow = waitForItem("allowBrowsers");
    ASSERT_TRUE(allow);
    ASSERT_TRUE(settleUntil([&] { return allow->isVisible(); }, 5000)) << "no running browser listed";
    grabPage();
    QMetaObject::invokeMethod(allow, "clicked");
    ASSERT_TRUE(settleUntil(
        [&] {
            QQuickItem *content = named("browserSetupContent");
            return content && content->isVisible() && !model()->property("loading").toBool();
        },
        10000));
    expectScrim(shoot("browser-setup-from-other-media-1140x740"));
    checkScreen({"Set up browsers", "Google Chrome", "Add Sarvel"});
    closeScene();
    NowPlayingService::setShared(nullptr);
}

#include "BrowserSetupScreensTest.moc"
