// The settings page's account, hotkey, voice, other-media and open-at-login cards drawn on a
// real X server with the web engine, on the page wide, in between and narrow. Run by the
// "settings_cards_xvfb" test; skipped in the plain offscreen run. The pictures are kept where
// SARVEL_SETTINGS_SHOT_DIR points. The web engine is started by the settings screens' file,
// which shares the switch SARVEL_SETTINGS_SHOTS.
#include "AppFont.h"
#include "FakeAuthManager.h"
#include "FakeBrowserBridge.h"
#include "FakeLoginItem.h"
#include "FakeMediaPlayers.h"
#include "FullFileSystem.h"
#include "ScreenshotChecks.h"
#include "SharedAppState.h"
#include "TestEnvironment.h"
#include "TestLane.h"

#include "StandInServices.h"
#include "design/SquircleTokens.h"
#include "foundation/Clock.h"
#include "screentime/LaunchAtLogin.h"
#include "platform/Worker.h"
#include "screentime/NowPlayingService.h"
#include "settings/PermissionsCardModel.h"
#include "session/MeboAppStateManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

namespace {

// How many pixels in `area` are the gold of a failure, and how many the mint of a confirmation.
std::pair<int, int> goldAndMint(const QImage &shot, const QRect &area)
{
    int gold = 0, mint = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = shot.pixelColor(x, y);
            gold += p.red() > 120 && p.red() > p.blue() + 50 && p.green() > p.blue() ? 1 : 0;
            mint += p.green() > 100 && p.green() > p.red() + 60 ? 1 : 0;
        }
    }
    return {gold, mint};
}

const QColor kBackground(0x0b, 0x0b, 0x0f);

} // namespace

class SettingsCardScreens : public ScreenshotTest
{
protected:
    SettingsCardScreens() : ScreenshotTest("SARVEL_SETTINGS_SHOTS", "SARVEL_SETTINGS_SHOT_DIR") { shotSettleMs = 2500; }

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        standInAccount()->setUserID(QStringLiteral("user-1"));
        auth.setPhase(AuthPhase::signedIn(AuthUser{QStringLiteral("user-1"), QStringLiteral("ada@example.org"), std::nullopt}));
        AccountService::setShared(&auth);
        {
            auto services = stateServices(Clock::system());
            services.auth = &auth;
            session = std::make_unique<SharedSession>(services);
        }
        MeboAppStateManager::shared()->setDisplayName(QStringLiteral("Ada"));
        // Open at login waits for the desktop's approval, so its hint shows.
        loginItem.current = LoginItem::Status::RequiresApproval;
        login = std::make_unique<LaunchAtLogin>(&loginItem);
        LaunchAtLogin::setShared(login.get());
        // Two browsers play, one of this desktop's own; the two that take the extension have it
        // connected, for the service and the card alike.
        bridge.setConnected(QStringLiteral("chromium"), true);
        bridge.setConnected(QStringLiteral("google-chrome"), true);
        ScriptRunner::setShared(&bridge);
        NowPlayingService::Environment env(clock, players, *prefs(), *standInAccount(), lane);
        env.scripts = &bridge;
        env.sleep = [](int) {};
        nowPlaying = std::make_unique<NowPlayingService>(env);
        NowPlayingService::setShared(nowPlaying.get());
        players.put(FakeMediaPlayers::player(QStringLiteral("firefox"), QStringLiteral("Playing"), QStringLiteral("Lecture")));
        players.put(FakeMediaPlayers::player(QStringLiteral("google-chrome"), QStringLiteral("Paused"), QStringLiteral("Lo-fi")));
        players.put(FakeMediaPlayers::player(QStringLiteral("chromium"), QStringLiteral("Paused"), QStringLiteral("Talk")));
        nowPlaying->start();
        ASSERT_TRUE(lane.settle());
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        NowPlayingService::setShared(nullptr);
        nowPlaying.reset();
        standInPlatform().share();
        LaunchAtLogin::setShared(nullptr);
        login.reset();
        session.reset();
        AccountService::setShared(nullptr);
        standInAccount()->setUserID(std::nullopt);
        ScreenshotTest::TearDown();
    }
    void load(const QByteArray &body, int width, int height) { ScreenshotTest::load(body, {width, height}, kBackground); }
    QRectF sceneRect(QQuickItem *item) const { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }
    void scrollTo(const char *name) { scrollPageTo("settingsPage", name); }
    int inkedIn(const QImage &shot, const char *name) const
    {
        QQuickItem *item = named(name);
        return item && item->isVisible() ? inkedPixels(shot, sceneRect(item).toRect(), kBackground) : 0;
    }
    // Every pill of a picker lies inside its card's padding, at its natural width.
    void expectPickerInsideItsCard(const char *cardName, const char *pickerName, int choiceCount)
    {
        SCOPED_TRACE(pickerName);
        QQuickItem *card = named(cardName);
        QQuickItem *picker = named(pickerName);
        ASSERT_TRUE(card && picker);
        const QRectF inner = sceneRect(card).adjusted(24, 24, -24, -24);
        int pills = 0;
        int choices = 0;
        for (QQuickItem *pill : picker->childItems()) {
            if (!pill->property("items").isValid())
                continue;
            ++pills;
            choices += pill->property("items").toStringList().size();
            const QRectF r = sceneRect(pill);
            EXPECT_GT(r.width(), 60);
            EXPECT_LE(r.right(), inner.right() + 0.5) << "pill " << pills << " is cut at the card's edge";
            EXPECT_GE(r.left(), inner.left() - 0.5);
        }
        EXPECT_GE(pills, 1);
        EXPECT_EQ(choices, choiceCount);
    }

    ManualClock clock;
    FakeAuthManager auth;
    FakeLoginItem loginItem;
    std::unique_ptr<LaunchAtLogin> login;
    std::unique_ptr<SharedSession> session;
    FakeMediaPlayers players;
    FakeBrowserBridge bridge;
    TestLane lane; // the players' lane
    std::unique_ptr<NowPlayingService> nowPlaying;
};

TEST_F(SettingsCardScreens, AppColumnCardsOnPagesWideInBetweenAndNarrow)
{
    const struct
    {
        int width;
        const char *name;
        bool sideBySide;
    } pages[] = {{1400, "wide", true}, {920, "between", true}, {760, "narrow", false}};
    for (const auto &p : pages) {
        SCOPED_TRACE(p.name);
        load("MeboSettingsView { anchors.fill: parent }", p.width, 1100);
        ASSERT_TRUE(named("settingsPage"));
        settleFor(1500);
        EXPECT_EQ(named("settingsPage")->property("sideBySide").toBool(), p.sideBySide);
        scrollTo("assistantHotkeyCard");
        const QImage shot = shoot(QStringLiteral("settings-cards-%1-app").arg(QLatin1String(p.name)), 5000);
        expectPickerInsideItsCard("assistantHotkeyCard", "hotkeyPicker", 6);
        expectPickerInsideItsCard("assistantVoiceCard", "voicePicker", 5);
        EXPECT_GT(inkedIn(shot, "hotkeyPicker"), 300);
        EXPECT_GT(inkedIn(shot, "otherMediaCard"), 1500);
        EXPECT_GT(inkedIn(shot, "browserLines"), 40);
        EXPECT_GT(inkedIn(shot, "launchAtLoginCard"), 1500);
        // This copy offers no voice of its own: the card says the built-in one speaks.
        const QString voiceLine = named("assistantVoiceCard")->property("viewModel").value<QObject *>()->property("subtitle").toString();
        EXPECT_TRUE(voiceLine.startsWith("This computer's built-in voice speaks for Sarvel")) << voiceLine.toStdString();
        checkScreen({"Assistant hotkey", "Assistant voice", voiceLine, "Other media", "Lower other media while Sarvel talks",
                     "Chromium: ready",
                     "A browser needs the Sarvel extension for this; it reads tab addresses only to "
                     "close blocked tabs, count site time and find media.",
                     "Open at login", "Open Sarvel when I log in"});
        closeScene();
    }
}

TEST_F(SettingsCardScreens, ColumnsHoldTheirCardsInOrder)
{
    load("MeboSettingsView { anchors.fill: parent }", 1400, 1000);
    const QList<const char *> app{"commitmentModeToggle", "aiKeyCard",      "focusSetupCard",    "assistantHotkeyCard",
                                  "assistantVoiceCard",   "otherMediaCard", "launchAtLoginCard", "blockedAppsGrid",
                                  "habitFeaturesCard",    "updatesCard",    "feedbackCard"};
    const QList<const char *> security{"accountSecurityCard", "twoFactorCard", "permissionsCard",
                                       "localDataCard",       "legalCard",     "accountDeletionCard"};
    settleFor(1500);
    // The row of the column that holds `name` (the reveal moves what is inside a row).
    const auto rowOf = [this](const char *name) -> QQuickItem * {
        QQuickItem *item = named(name);
        while (item && item->parentItem() && item->parentItem()->objectName() != QLatin1String("appColumn") &&
               item->parentItem()->objectName() != QLatin1String("securityColumn"))
            item = item->parentItem();
        return item && item->parentItem() ? item : nullptr;
    };
    for (const auto &column : {app, security}) {
        qreal last = 0; // the column's title comes first
        for (const char *name : column) {
            QQuickItem *row = rowOf(name);
            ASSERT_TRUE(row) << name;
            EXPECT_GT(row->y(), last) << name << " is out of order";
            last = row->y();
        }
    }
    // Side by side: the account card's row starts level with the app column's first card.
    EXPECT_EQ(rowOf("accountSecurityCard")->y(), rowOf("commitmentModeToggle")->y());
    checkScreen({"Settings", "Sarvel", "Security & privacy"});
}

// On a desktop without any of the applications the card lists: the three fixed rows, the heading
// over the applications with nothing under it, and the way to set browsers up.
TEST_F(SettingsCardScreens, PermissionsCardWithNoListedAppInstalled)
{
    ASSERT_TRUE(Workspace::shared()->installedApplications().isEmpty());
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        load("MeboSettingsView { anchors.fill: parent }", size.width(), size.height());
        settleFor(1500);
        scrollTo("permissionsCard");
        auto *rows = named("permissionsCard")->property("viewModel").value<QAbstractItemModel *>();
        ASSERT_TRUE(rows);
        // Read once the check is back: the notifications row never stays "Checking…".
        ASSERT_TRUE(settleUntil(
            [&] { return rows->index(2, 0).data(PermissionsCardModel::LabelRole).toString() != QStringLiteral("Checking") + QChar(0x2026); },
            5000));
        EXPECT_EQ(rows->rowCount(), 3);
        const QImage shot = shoot(QStringLiteral("settings-permissions-none-installed-%1").arg(size.width()), 1500);
        const QRect card = rectOf("permissionsCard");
        const QRect heading = rectOf("controlOtherAppsHeading");
        ASSERT_FALSE(heading.isEmpty()) << "the heading is hidden";
        EXPECT_TRUE(card.contains(heading));
        EXPECT_GT(inkedPixels(shot, heading, kBackground), 40);
        // Nothing stands between the heading and the button row.
        EXPECT_LT(rectOf("setUpBrowsers").top() - heading.bottom(), 24);
        checkScreen({"Permissions", "Calendars", "Reminders", "Notifications", "CONTROL OTHER APPS", "Set up browsers"});
        closeScene();
    }
}

TEST_F(SettingsCardScreens, AccountCardOnPagesWideAndNarrow)
{
    for (const int width : {1400, 760}) {
        SCOPED_TRACE(width);
        load("MeboSettingsView { anchors.fill: parent }", width, 1000);
        settleFor(1500);
        scrollTo("accountSecurityCard");
        const QImage shot = shoot(QStringLiteral("settings-cards-%1-account").arg(width > 1000 ? "wide" : "narrow"), 3000);
        EXPECT_GT(inkedIn(shot, "accountSecurityCard"), 3000);
        EXPECT_GT(inkedIn(shot, "nameField"), 100);
        checkScreen({"Account", "ada@example.org", "Sign Out", "Your name"});
        closeScene();
    }
}

TEST_F(SettingsCardScreens, AccountCardWithThePasswordForm)
{
    load("AccountSecurityCard { x: 40; y: 40; width: 520 }", 600, 900);
    QQuickItem *card = named("accountSecurityCard");
    ASSERT_TRUE(card);
    auto *model = card->property("viewModel").value<QObject *>();
    ASSERT_TRUE(model);
    QMetaObject::invokeMethod(model, "changePassword");
    model->setProperty("newPassword", QStringLiteral("kettle maple"));
    const QImage shot = shoot(QStringLiteral("settings-cards-account-form"), 4000);
    ASSERT_TRUE(named("passwordForm")->isVisible());
    EXPECT_FALSE(named("passwordRow")->isVisible());
    EXPECT_GT(inkedIn(shot, "passwordForm"), 1500);
    // The notice of the sent code stands under the rows.
    EXPECT_GT(inkedIn(shot, "accountMessage"), 40);
    checkScreen({"Account", "ada@example.org"});
}

// "Download My Data…" opens the save dialog in the app's own dark look, at the window's smallest
// size and a wide one; it starts in the documents folder (made when missing), takes the typed
// name and says "Save"; the card's line names the file written.
TEST_F(SettingsCardScreens, DownloadMyDataSavesThroughTheDarkDialog)
{
    const QString documents = QDir(root()).filePath(QStringLiteral("Documents"));
    ASSERT_FALSE(QFileInfo::exists(documents));
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        ScreenshotTest::load("LocalDataCard { x: 40; y: 40; width: 520 }", size, kBackground);
        QQuickItem *card = named("localDataCard");
        ASSERT_TRUE(card);
        auto *model = card->property("viewModel").value<QObject *>();
        ASSERT_TRUE(model);
        QMetaObject::invokeMethod(model, "downloadData");
        QQuickItem *field = waitForItem("saveFileName", 10000);
        ASSERT_TRUE(field);
        ASSERT_TRUE(settleUntil([&] { return field->isVisible() && field->hasActiveFocus(); }, 5000));
        ASSERT_TRUE(settleUntil([&] { return !field->property("text").toString().isEmpty(); }, 5000));
        ASSERT_TRUE(settleUntil([&] { return named("saveFileSave")->isEnabled(); }, 5000)) << "the folder was never read";
        const QImage shot = shoot(QStringLiteral("local-data-save-dialog-%1x%2").arg(size.width()).arg(size.height()), 1500);
        EXPECT_TRUE(QFileInfo(documents).isDir()) << "the documents folder was not made";
        checkScreen({"Save", "Save As", "Cancel", "Documents"});
        // The dialog is drawn dark: its name field and buttons lie on no light slab.
        const QRect dialogArea = rectOf("saveFileEntries").united(rectOf("saveFileName")).united(rectOf("saveFileSave"));
        int light = 0, looked = 0;
        for (int y = dialogArea.top(); y <= dialogArea.bottom(); y += 3)
            for (int x = dialogArea.left(); x <= dialogArea.right(); x += 3, ++looked)
                light += qGray(shot.pixel(x, y)) > 200 ? 1 : 0;
        EXPECT_LT(light * 10, looked) << "a light stock control on the dark sheet";
        EXPECT_TRUE(field->property("text").toString().startsWith(QStringLiteral("Sarvel data ")));

        if (size.width() == 1140) {
            // The typed name is the one used, with its type's suffix.
            QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
            for (const char c : QByteArray("My copy"))
                QTest::keyClick(window.get(), c);
            QTest::keyClick(window.get(), Qt::Key_Return);
            const QString written = QDir(documents).filePath(QStringLiteral("My copy.json"));
            ASSERT_TRUE(settleUntil([&] { return QFileInfo::exists(written); }, 5000)) << "nothing was written";
            EXPECT_EQ(model->property("downloadLine").toString(), QStringLiteral("Saved to My copy.json."));
            EXPECT_FALSE(field->isVisible());
        } else {
            QTest::keyClick(window.get(), Qt::Key_Escape);
            ASSERT_TRUE(settleUntil([&] { return !field->isVisible(); }, 5000));
            EXPECT_EQ(model->property("downloadLine").toString(),
                      QStringLiteral("Save a copy of everything Sarvel keeps about your account, as a JSON file."));
        }
        closeScene();
    }
}

// The save dialog's own refusals (no name, a name that is there already) read as failures: in
// the error lines' gold, with none of the mint of what worked, whole inside the dialog.
TEST_F(SettingsCardScreens, TheSaveDialogsRefusalsAreDrawnAsFailures)
{
    const auto colourOf = [](const Color &c) { return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue)); };
    QDir().mkpath(QDir(root()).filePath(QStringLiteral("Documents")));
    QFile there(QDir(root()).filePath(QStringLiteral("Documents/Taken.json")));
    ASSERT_TRUE(there.open(QIODevice::WriteOnly));
    there.close();
    const struct
    {
        const char *name;
        QByteArray typed;
        QString line;
    } cases[] = {
        {"empty", "", QStringLiteral("Enter a name for the file.")},
        {"taken", "Taken", QStringLiteral("\u201cTaken.json\u201d already exists. Press Save again to replace it.")},
    };
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size.width()));
            ScreenshotTest::load("LocalDataCard { x: 40; y: 40; width: 520 }", size, kBackground);
            QQuickItem *card = named("localDataCard");
            ASSERT_TRUE(card);
            auto *model = card->property("viewModel").value<QObject *>();
            ASSERT_TRUE(model);
            QMetaObject::invokeMethod(model, "downloadData");
            QQuickItem *field = waitForItem("saveFileName", 10000);
            ASSERT_TRUE(field);
            ASSERT_TRUE(settleUntil([&] { return field->isVisible() && field->hasActiveFocus(); }, 5000));
            ASSERT_TRUE(settleUntil([&] { return named("saveFileSave")->isEnabled(); }, 5000)) << "the folder was never read";
            QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(window.get(), Qt::Key_Backspace);
            for (const char ch : c.typed)
                QTest::keyClick(window.get(), ch);
            QTest::keyClick(window.get(), Qt::Key_Return);

            QQuickItem *line = named("saveFileMessage");
            ASSERT_TRUE(line);
            ASSERT_TRUE(settleUntil([&] { return line->property("text").toString() == c.line; }, 5000))
                << line->property("text").toString().toStdString();
            EXPECT_TRUE(field->isVisible()) << "a refusal closed the dialog";
            EXPECT_EQ(line->property("color").value<QColor>().rgb(), colourOf(SquircleTokens::textGold).rgb());
            const QImage shot = shoot(QStringLiteral("save-dialog-refused-%1-%2x%3")
                                          .arg(QLatin1String(c.name))
                                          .arg(size.width())
                                          .arg(size.height()));
            const QRect area = rectOf("saveFileMessage");
            const auto [gold, mint] = goldAndMint(shot, area);
            EXPECT_GT(gold, 20);
            EXPECT_EQ(mint, 0);
            checkScreen({c.line.left(20), "Save As", "Cancel"});
            QTest::keyClick(window.get(), Qt::Key_Escape);
            ASSERT_TRUE(settleUntil([&] { return !field->isVisible(); }, 5000));
            closeScene();
        }
    }
}

// A download that could not be written says so in the colour of a failure (the error lines'
// gold), never in the green of what worked; a full disk is named.
TEST_F(SettingsCardScreens, ADownloadThatCannotBeWrittenIsDrawnAsAFailure)
{
    FullFileSystem fs;
    if (!fs.mounted())
        GTEST_SKIP() << "a tmpfs of the test's own cannot be mounted here (it takes root, as CI runs)";
    const auto colourOf = [](const Color &c) { return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue)); };
    const struct
    {
        const char *name;
        QString folder;
        QString line;
    } cases[] = {
        {"full disk", fs.path(), QStringLiteral("Couldn't save the file: the disk is full. Free some space or try another folder.")},
        {"no such folder", QDir(root()).filePath(QStringLiteral("gone")),
         QStringLiteral("Couldn't save the file. Try another folder.")},
    };
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size.width()));
            ScreenshotTest::load("LocalDataCard { x: 40; y: 40; width: 520 }", size, kBackground);
            QQuickItem *card = named("localDataCard");
            ASSERT_TRUE(card);
            auto *model = card->property("viewModel").value<QObject *>();
            ASSERT_TRUE(model);
            // The export is gathered, the dialog closed unanswered, then the chosen place refuses it.
            QMetaObject::invokeMethod(model, "downloadData");
            QQuickItem *field = waitForItem("saveFileName", 10000);
            ASSERT_TRUE(field);
            ASSERT_TRUE(settleUntil([&] { return field->isVisible() && field->hasActiveFocus(); }, 5000));
            QTest::keyClick(window.get(), Qt::Key_Escape);
            ASSERT_TRUE(settleUntil([&] { return !field->isVisible(); }, 5000));
            fs.makeRoom();
            ASSERT_TRUE(fs.fill());
            QMetaObject::invokeMethod(model, "saveTo", Q_ARG(QString, QDir(c.folder).filePath(QStringLiteral("Sarvel data.json"))));

            QQuickItem *line = named("downloadLine");
            ASSERT_TRUE(line);
            EXPECT_EQ(line->property("text").toString(), c.line);
            EXPECT_EQ(line->property("color").value<QColor>().rgb(), colourOf(SquircleTokens::textGold).rgb());
            const QImage shot = shoot(QStringLiteral("local-data-failed-%1-%2x%3")
                                          .arg(QString::fromLatin1(c.name).section(' ', 0, 0))
                                          .arg(size.width())
                                          .arg(size.height()));
            // Drawn gold: warm ink in the line, none of the mint green.
            const QRect area = rectOf("downloadLine");
            const auto [gold, mint] = goldAndMint(shot, area);
            EXPECT_GT(gold, 20);
            EXPECT_EQ(mint, 0);
            checkScreen({c.line.left(30)});
            closeScene();
        }
    }
    fs.makeRoom();
}
