#include "FakeScriptRunner.h"
#include "StandInServices.h"
#include "FakeWorkspace.h"
#include "ScreenshotChecks.h"
#include "TestLane.h"

#include "ApplicationEntry.h"
#include "design/SarvelLogo.h"
#include "shield/AppBlockingManager.h"
#include "shield/AddBlockedAppModel.h"
#include "shield/BlockedAppsModel.h"
#include "shield/SessionVideosModel.h"
#include "shield/VideoCheckManager.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

void writeEntry(const QString &path, const QString &name, const QString &icon)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nIcon=%2\n"
                           "[Desktop Action New]\nIcon=other\n")
                .arg(name, icon)
                .toUtf8());
}

} // namespace

TEST(AppIconProviderTest, ReadsTheMainGroupsIconAndFallsBackToTheGenericIcon)
{
    QTemporaryDir dir;
    const QString entry = dir.filePath("a.desktop");
    writeEntry(entry, "A", "  gvim ");
    EXPECT_EQ(AppIconProvider::iconName(entry), "gvim");
    EXPECT_EQ(AppIconProvider::iconName(dir.filePath("missing.desktop")), QString());
    QFile other(dir.filePath("b.desktop"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Desktop Action New]\nIcon=other\n[Desktop Entry]\nIconic=x\nName=B\n");
    other.close();
    EXPECT_EQ(AppIconProvider::iconName(other.fileName()), QString());

    // An icon given as a file path is drawn from that file.
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("red.png")));
    writeEntry(entry, "A", dir.filePath("red.png"));
    AppIconProvider provider;
    QSize size;
    const QString id = "entry/" + QString::fromLatin1(QUrl::toPercentEncoding(entry));
    const QImage image = provider.requestImage(id, &size, QSize(32, 32));
    EXPECT_EQ(size, QSize(32, 32));
    EXPECT_EQ(image.pixelColor(16, 16), QColor(Qt::red));

    // Kept: a later change of the entry is not read again for the same size.
    writeEntry(entry, "A", "no-such-icon-anywhere");
    EXPECT_EQ(provider.requestImage(id, &size, QSize(32, 32)).pixelColor(16, 16), QColor(Qt::red));

    // An unknown icon name, an entry without an icon and the generic id all give the generic icon.
    const QImage generic = provider.requestImage("generic", &size, QSize(32, 32));
    EXPECT_FALSE(generic.isNull());
    EXPECT_EQ(provider.requestImage(id, &size, QSize(48, 48)), provider.requestImage("generic", &size, QSize(48, 48)));
}

// The program's own desktop entry names an icon that the program writes where the desktop's icon
// themes look: the screen-time list (and every other list of apps) draws the padlock tile, not
// the generic icon, also when the icons folder came after the themes were first read.
TEST(AppIconProviderTest, TheProgramsOwnEntryShowsItsOwnIcon)
{
    // The icon themes as X desktops without settings of their own give them (Qt's generic theme):
    // hicolor, from the system's folder; the user's icons folder is not there yet.
    const QString themeBefore = QIcon::themeName();
    const QStringList pathsBefore = QIcon::themeSearchPaths();
    QIcon::setThemeName(QStringLiteral("hicolor"));
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons"), QStringLiteral(":/icons")});
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeSearchPaths(pathsBefore);
        QIcon::setThemeName(themeBefore);
    });
    QTemporaryDir dir;
    const QString apps = dir.filePath("applications"), icons = dir.filePath("icons");
    EXPECT_TRUE(QIcon::fromTheme(QStringLiteral("sarvel")).isNull()) << "the themes are read before the icon is there";
    ASSERT_TRUE(ApplicationEntry::writeAtStart(QStringLiteral("/opt/sarvel/sarvel"), {}, {apps}));
    bool written = false;
    QString error;
    ASSERT_TRUE(ApplicationEntry::writeIcon(ApplicationEntry::iconPath(icons), SarvelLogo::appIconSvg(), &written, &error))
        << error.toStdString();
    EXPECT_TRUE(written);
    AppIconProvider::addIconFolder(icons);

    AppIconProvider provider;
    QSize size;
    const QImage icon = provider.requestImage("entry/" + QString::fromLatin1(QUrl::toPercentEncoding(ApplicationEntry::path(apps))),
                                              &size, QSize(64, 64));
    ASSERT_EQ(icon.size(), QSize(64, 64));
    EXPECT_NE(icon, AppIconProvider::genericImage(64));
    // The padlock's body in white, the tile's violet near its corner, nothing past the tile's edge.
    const QColor body = icon.pixelColor(25, 40), tile = icon.pixelColor(8, 8), outside = icon.pixelColor(0, 0);
    EXPECT_GT(body.lightness(), 220) << body.name().toStdString();
    EXPECT_TRUE(tile.blue() > tile.red() && tile.red() > tile.green() && tile.alpha() == 255) << tile.name().toStdString();
    EXPECT_EQ(outside.alpha(), 0);
}

// The Shield's cards drawn with fake apps. Under Xvfb the pictures are kept where
// SARVEL_SHIELD_SHOT_DIR points.
class ShieldCardsScreenshot : public ScreenshotTest
{
protected:
    ShieldCardsScreenshot() : ScreenshotTest(nullptr, "SARVEL_SHIELD_SHOT_DIR")
    {
        shotSettleMs = 700;
    } // loaders and fades settle

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        // The sheets stand in the window's layers, which the session's guards keep.
        shareSession();
        const QString apps = root() + "/applications";
        QDir().mkpath(apps);
        const struct
        {
            const char *id, *name, *icon, *category;
        } entries[] = {
            {"org.example.Editor", "Vim", "gvim", ""},
            {"steam", "Steam", "display-im6.q16", "public.app-category.games"},
            {"org.example.Python", "Python", "/usr/share/pixmaps/python3.11.xpm", ""},
            {"org.example.Keys", "Passwords and Keys", "gcr-key-pair", ""},
            {"org.example.Chess", "Chess", "no-such-icon", "public.app-category.games"},
        };
        for (const auto &e : entries) {
            const QString path = apps + "/" + e.id + ".desktop";
            writeEntry(path, e.name, e.icon);
            workspace.installed.append({e.id, e.name, path, e.category});
        }
        Workspace::setShared(&workspace);
        blocker = std::make_unique<AppBlockingManager>(&workspace, &scripts, prefs(), standInAccount(), sweepLane);
        blocker->runLater = [](int, std::function<void()>) {};
        AppBlockingManager::setShared(blocker.get());
        blocker->setBlocked(true, "org.example.Editor", "Vim", false);
        blocker->setBlocked(true, "org.gone.Notes", "Old Notes", false);
        blocker->setBlocked(false, "org.example.Chess", "Chess", true);
        checker = std::make_unique<VideoCheckManager>(VideoCheckManager::Services{blocker.get()});
        VideoCheckManager::setShared(checker.get());
    }
    void load(const QByteArray &body, QSize size = QSize(1100, 720))
    {
        ScreenshotTest::load(body, size, QColor(0x15, 0x16, 0x1a));
    }
    void TearDown() override
    {
        closeScene();
        VideoCheckManager::setShared(nullptr);
        AppBlockingManager::setShared(nullptr);
        Workspace::setShared(nullptr);
        checker.reset();
        blocker.reset();
        ScreenshotTest::TearDown();
    }
    BlockedAppsModel *cardModel()
    {
        QQuickItem *card = named("card");
        return card ? qobject_cast<BlockedAppsModel *>(card->property("viewModel").value<QObject *>()) : nullptr;
    }

    FakeWorkspace workspace;
    FakeScriptRunner scripts;
    TestLane sweepLane; // the tab sweeps' lane
    std::unique_ptr<AppBlockingManager> blocker;
    std::unique_ptr<VideoCheckManager> checker;
};

TEST_F(ShieldCardsScreenshot, BlockedAppsCard)
{
    load("BlockedAppsCard { objectName: 'card'; x: 40; y: 40; width: 520 }");
    BlockedAppsModel *model = cardModel();
    ASSERT_TRUE(model);
    ASSERT_TRUE(settleUntil([&] { return !model->isLoading(); }, 20000)) << "the installed programs were never listed";
    // Vim (blocked), Old Notes (gone), Steam (built in); Chess kept open.
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->keptOpenText(), "Kept open: Chess");
    const QImage shot = shoot("blocked-apps-card");
    const QRect grid = rectOf("blockedAppsGrid");
    ASSERT_FALSE(grid.isEmpty());
    EXPECT_GT(inkedPixels(shot, grid, QColor(0x15, 0x16, 0x1a)), 400);
    // No browser takes the tab sweep here: the note says what happens instead.
    checkScreen({"Blocked apps", BlockedAppsModel::subtitle(), "Vim", "Old Notes", "Steam", "Kept open: Chess",
                 BlockedAppsModel::browserNote(false)});
    expectCardShape("blockedAppTileShape", 16);
    expectCardShape("addAppTileShape", 16);
}

TEST_F(ShieldCardsScreenshot, AddBlockedAppSheet)
{
    load("BlockedAppsCard { objectName: 'card'; x: 40; y: 40; width: 520 }");
    BlockedAppsModel *model = cardModel();
    ASSERT_TRUE(model);
    ASSERT_TRUE(settleUntil([&] { return !model->isLoading(); }, 20000)) << "the installed programs were never listed";
    model->openPicker();
    const QImage shot = shoot("add-blocked-app-sheet");
    EXPECT_EQ(model->sheet()->rowCount(), 5);
    QQuickItem *search = named("sheetSearch");
    ASSERT_TRUE(search);
    const QRect sheet = search->mapRectToScene(QRectF(0, 0, search->width(), 400)).toRect();
    EXPECT_GT(inkedPixels(shot, sheet, QColor(8, 8, 11)), 400);
    // Five apps fit the sheet: no scroll bar anywhere in it for nothing to scroll.
    QQuickItem *sheetRoot = named("addBlockedAppSheet");
    ASSERT_TRUE(sheetRoot);
    QList<QQuickItem *> queue{sheetRoot};
    while (!queue.isEmpty()) {
        QQuickItem *item = queue.takeFirst();
        if (item->inherits("QQuickScrollBar")) {
            EXPECT_FALSE(item->isVisible() && item->opacity() > 0) << "a scroll bar with nothing to scroll";
        }
        queue += item->childItems();
    }
    // Its corners are rounded: the corner pixel is not the outline drawn along the top edge.
    const QRect outline = sheetRoot->mapRectToScene(QRectF(0, 0, sheetRoot->width(), sheetRoot->height())).toRect();
    const QColor corner = shot.pixelColor(outline.topLeft());
    const QColor edge = shot.pixelColor(outline.center().x(), outline.top());
    EXPECT_GT(qAbs(corner.red() - edge.red()) + qAbs(corner.green() - edge.green()) + qAbs(corner.blue() - edge.blue()), 12)
        << "a square corner on the sheet";
    // The footnote names work apps a Linux student has.
    EXPECT_FALSE(AddBlockedAppModel::footnote().contains(QLatin1String("Xcode")));
    checkScreen({AddBlockedAppModel::title(), "Python", "Passwords and Keys", AddBlockedAppModel::footnote()});
    expectCardShape("sheetSearchShape", 12);
}

TEST_F(ShieldCardsScreenshot, SessionVideosCard)
{
    blocker->allowVideos("https://youtu.be/dQw4w9WgXcQ https://www.youtube.com/watch?v=M7lc1UVf-VE");
    load("SessionVideosCard { id: card; x: 40; y: 40; width: 560; Component.onCompleted: "
         "{ card.viewModel.links = 'https://www.youtube.com/@channel'; card.viewModel.add() } }");
    const QImage shot = shoot("session-videos-card");
    const QRect note = rectOf("videoNote");
    ASSERT_FALSE(note.isEmpty());
    EXPECT_GT(inkedPixels(shot, note, QColor(0x15, 0x16, 0x1a)), 30);
    checkScreen({SessionVideosModel::title(), SessionVideosModel::allowText()});
    expectCardShape("videoLinksShape", 12);
}

TEST_F(ShieldCardsScreenshot, VideoCheckPanelAfterARefusal)
{
    checker->judge = [](const QString &, const QString &, QObject *,
                        std::function<void(const VideoEducationCheck::Verdict &)> done) {
        done({false, QStringLiteral("Funniest cat fails compilation 2024"),
              QStringLiteral("Looks like entertainment (\"funny\").")});
    };
    checker->setGoal(QString());
    checker->present("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    checker->check();
    ASSERT_EQ(checker->phaseName(), "refused");
    load("VideoCheckPanel { anchors.fill: parent }");
    const QImage shot = shoot("video-check-panel");
    const QRect card = rectOf("videoCheckCard");
    ASSERT_FALSE(card.isEmpty());
    EXPECT_EQ(card.width(), 520);
    EXPECT_GT(inkedPixels(shot, rectOf("videoCheckResult"), QColor(23, 23, 28)), 100);
    checkScreen({VideoCheckManager::headline(), "Funniest cat fails compilation 2024", VideoCheckManager::backToWorkText()});
    expectCardShape("videoCheckCardShape", 22);
    expectCardShape("videoCheckFieldShape", 12);
}

TEST_F(ShieldCardsScreenshot, VideoCheckPanelWithTheAllowedListFull)
{
    QString fifty;
    for (int i = 0; i < AppBlockingManager::maxAllowedVideos; ++i)
        fifty += QStringLiteral(" youtu.be/") + QString::number(10000000000LL + i);
    blocker->allowVideos(fifty);
    checker->judge = [](const QString &, const QString &, QObject *,
                        std::function<void(const VideoEducationCheck::Verdict &)> done) {
        done({true, QStringLiteral("Limits explained"), QStringLiteral("The title looks like a lesson or study video.")});
    };
    checker->setGoal(QString());
    checker->present("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    checker->check();
    ASSERT_EQ(checker->resultHeadline(), AppBlockingManager::listFullText());
    load("VideoCheckPanel { anchors.fill: parent }");
    const QImage shot = shoot("video-check-panel-list-full");
    const QRect result = rectOf("videoCheckResult");
    EXPECT_GT(inkedPixels(shot, result, QColor(23, 23, 28)), 100);
    // The longer sentence wraps inside the card instead of running past its edge.
    const QRect card = rectOf("videoCheckCard");
    const QRect beside(card.right() + 4, result.top(), 200, result.height());
    EXPECT_EQ(inkedPixels(shot, beside, shot.pixelColor(beside.topLeft())), 0);
    checkScreen({VideoCheckManager::headline(), AppBlockingManager::listFullText()});
}
