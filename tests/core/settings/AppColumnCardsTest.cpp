/*
 * Checks the settings cards for opening at login and for other media, and the layout of pill
 * pickers. The login card shows the status a LoginItem reports, read again when the card appears.
 * The media card lists running browsers in a fixed order with one line each, taken from what
 * NowPlayingService knows or, when a workspace and a script runner are given, from the desktop's
 * running applications. Player work runs on a TestLane, so cases let it settle before they read
 * the card. PickerRows is plain arithmetic on measured widths.
 */
#include "FakeLoginItem.h"
#include "StandInServices.h"
#include "FakeMediaPlayers.h"
#include "FakeScriptRunner.h"
#include "FakeWorkspace.h"
#include "TestEnvironment.h"
#include "TestLane.h"

#include "foundation/Clock.h"
#include "screentime/LaunchAtLogin.h"
#include "platform/Worker.h"
#include "screentime/NowPlayingService.h"
#include "assistant/VoiceAssistant.h"
#include "settings/LaunchAtLoginCardModel.h"
#include "settings/OtherMediaCardModel.h"
#include "settings/PickerRows.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using LoginStatus = LoginItem::Status;
using Player = NowPlayingService::Player;
using Access = NowPlayingService::Access;

// --- open at login

TEST(LaunchAtLoginCard, SwitchAndHintFollowWhatTheDesktopHolds)
{
    struct Case
    {
        LoginStatus after; // what registering leaves
        QString failWith;
        bool on;
        bool hint;
    };
    // The switch shows what registering left, not what was asked for. Pending approval counts as
    // on and is the one status with a hint; a refusal puts the switch back to off.
    const QList<Case> cases{
        {LoginStatus::Enabled, {}, true, false},
        {LoginStatus::RequiresApproval, {}, true, true}, // on while approval is pending
        {LoginStatus::NotRegistered, QStringLiteral("refused"), false, false}, // springs back, no message
        {LoginStatus::NotFound, {}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.after));
        FakeLoginItem item;
        item.statusAfterRegister = c.after;
        item.failWith = c.failWith;
        LaunchAtLogin login(&item);
        LaunchAtLoginCardModel card(&login);
        // A fresh fake for each row begins unregistered, so the switch starts off and turning it
        // on is a real change.
        EXPECT_FALSE(card.isOn());
        card.setOn(true);
        EXPECT_EQ(item.registerCalls, 1);
        EXPECT_EQ(card.isOn(), c.on);
        EXPECT_EQ(card.showsApprovalHint(), c.hint);
    }
}

TEST(LaunchAtLoginCard, OffUnregistersWhateverTheStatusAndOutsideChangesShowOnTheNextVisit)
{
    FakeLoginItem item;
    // Set before the card is built, because the card takes its status then.
    item.current = LoginStatus::RequiresApproval;
    LaunchAtLogin login(&item);
    LaunchAtLoginCardModel card(&login);
    ASSERT_TRUE(card.showsApprovalHint());
    card.setOn(false);
    // Switching off has to withdraw a registration that is only waiting for approval, or it could
    // still become active later.
    EXPECT_EQ(item.unregisterCalls, 1);
    EXPECT_FALSE(card.isOn());
    EXPECT_FALSE(card.showsApprovalHint());

    // Approved in the desktop's settings while the card was open: seen when it appears again.
    item.current = LoginStatus::Enabled;
    // The card keeps the status it last read. A change made elsewhere is not noticed until
    // appeared() reads it again.
    EXPECT_FALSE(card.isOn());
    QSignalSpy changed(&card, &LaunchAtLoginCardModel::statusChanged);
    card.appeared();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(card.isOn());
}

// --- other media

TEST(OtherMediaCard, StatusLineTable)
{
    using Map = QMap<Player, Access>;
    struct Case
    {
        Player player;
        Map access;
        QSet<Player> javaScriptOff;
        QString line;
    };
    // A missing entry, NeedsConsent and NotRunning all read as not allowed yet. Denied comes
    // before the script setting, as the Comet row shows with both. With access granted, only the
    // player's own entry in javaScriptOff matters: Chrome stays ready while Safari is listed.
    const QList<Case> cases{
        {Player::Arc, {}, {}, QStringLiteral("Arc: not allowed yet")},
        {Player::Brave, {{Player::Brave, Access::NeedsConsent}}, {}, QStringLiteral("Brave: not allowed yet")},
        {Player::Edge, {{Player::Edge, Access::NotRunning}}, {}, QStringLiteral("Edge: not allowed yet")},
        {Player::Comet, {{Player::Comet, Access::Denied}}, {Player::Comet}, QStringLiteral("Comet: the Sarvel extension is off")},
        {Player::Safari,
         {{Player::Safari, Access::Granted}},
         {Player::Safari},
         QStringLiteral("Safari: allow the Sarvel extension on all sites (Extensions › Sarvel › Site access)")},
        {Player::Chrome,
         {{Player::Chrome, Access::Granted}},
         {Player::Chrome},
         QStringLiteral("Chrome: allow the Sarvel extension on all sites (Extensions › Sarvel › Site access)")},
        {Player::Chrome, {{Player::Chrome, Access::Granted}}, {Player::Safari}, QStringLiteral("Chrome: ready")},
        {Player::Chromium, {{Player::Chromium, Access::Granted}}, {}, QStringLiteral("Chromium: ready")},
        {Player::Chromium, {{Player::Chromium, Access::Denied}}, {}, QStringLiteral("Chromium: the Sarvel extension is off")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(OtherMediaCardModel::status(c.player, c.access, c.javaScriptOff), c.line);
    }
    // A browser of this desktop outside the named ones goes by its own name.
    const Map granted{{Player::Browser, Access::Granted}};
    // The last argument holds the application ids behind the collective Browser entry. Known ids
    // become names, joined by commas when there are several; an unknown id falls back to "Browser"
    // rather than showing a raw id.
    EXPECT_EQ(OtherMediaCardModel::status(Player::Browser, granted, {}, {QStringLiteral("firefox-esr")}),
              QStringLiteral("Firefox: ready"));
    EXPECT_EQ(OtherMediaCardModel::status(Player::Browser, granted, {}, {QStringLiteral("firefox"), QStringLiteral("chromium")}),
              QStringLiteral("Firefox, Chromium: ready"));
    EXPECT_EQ(OtherMediaCardModel::status(Player::Browser, granted, {}, {QStringLiteral("org.example.Unknown")}),
              QStringLiteral("Browser: ready"));
}

TEST(OtherMediaCard, DebiansChromiumIsAPlayerOfItsOwnAndTheNoteNamesTheExtension)
{
    EXPECT_EQ(NowPlayingService::knownPlayer(QStringLiteral("chromium")), Player::Chromium);
    EXPECT_EQ(NowPlayingService::knownPlayer(QStringLiteral("google-chrome")), Player::Chrome);
    const auto &all = NowPlayingService::allPlayers();
    // The card's rows follow this order, so the place right after Chrome is part of what is
    // promised.
    EXPECT_EQ(all.indexOf(Player::Chromium), all.indexOf(Player::Chrome) + 1);
    EXPECT_TRUE(NowPlayingService::isBrowser(Player::Chromium));
    // The stored form must lead back to the same player.
    EXPECT_EQ(NowPlayingService::fromRawValue(NowPlayingService::rawValue(Player::Chromium)), Player::Chromium);
    EXPECT_EQ(OtherMediaCardModel::browserNote(),
              QStringLiteral("Sarvel only reads and changes the volume of tabs on those sites, and puts the volume back. "
                             "A browser needs the Sarvel extension for this; it reads tab addresses only to close "
                             "blocked tabs, count site time and find media."));
}

class OtherMediaCardTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        NowPlayingService::Environment env(clock, players, *prefs(), *standInAccount(), lane);
        // Replaces the service's waiting with nothing, so the tests do not spend real time.
        env.sleep = [](int) {};
        service = std::make_unique<NowPlayingService>(env);
        service->start();
        // Starting queues work on the lane. Each later step also settles, so a case never reads
        // the card while a reading is still under way.
        ASSERT_TRUE(lane.settle());
    }
    void TearDown() override
    {
        // The service uses the base fixture's preferences and account, so it goes before they are
        // taken down.
        service.reset();
        SarvelTest::TearDown();
    }
    void put(const QString &entry)
    {
        players.put(FakeMediaPlayers::player(entry, QStringLiteral("Playing"), QStringLiteral("Video")));
        ASSERT_TRUE(lane.settle());
    }
    void remove(const QString &entry)
    {
        // Removal needs the full bus name, while put takes only its last part.
        players.remove(QStringLiteral("org.mpris.MediaPlayer2.") + entry);
        ASSERT_TRUE(lane.settle());
    }
    static QStringList lines(const OtherMediaCardModel &card)
    {
        QStringList out;
        for (int row = 0; row < card.rowCount(); ++row)
            out << card.data(card.index(row), OtherMediaCardModel::StatusRole).toString();
        return out;
    }

    ManualClock clock;
    FakeMediaPlayers players;
    TestLane lane; // the players' lane
    std::unique_ptr<NowPlayingService> service;
};

TEST_F(OtherMediaCardTest, OneLinePerRunningBrowserInTheFixedOrder)
{
    OtherMediaCardModel card(service.get());
    // Checks the rules of Qt's item models at every insertion and removal and stops the program at
    // the first breach, so a wrong row signal shows here and not as a broken list.
    QAbstractItemModelTester tester(&card, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy browsers(&card, &OtherMediaCardModel::browsersChanged);
    EXPECT_FALSE(card.hasBrowsers());
    EXPECT_EQ(card.rowCount(), 0);

    put(QStringLiteral("spotify")); // a music player is no browser
    EXPECT_FALSE(card.hasBrowsers());
    put(QStringLiteral("firefox"));
    put(QStringLiteral("brave-browser"));
    put(QStringLiteral("google-chrome"));
    EXPECT_TRUE(card.hasBrowsers());
    // The signal marks the change between no browser and some, not each arrival: three browsers
    // came and it was sent once.
    EXPECT_EQ(browsers.count(), 1);
    // They arrived as Firefox, Brave, Chrome; the rows keep the fixed order instead.
    EXPECT_EQ(lines(card),
              (QStringList{QStringLiteral("Chrome: ready"), QStringLiteral("Brave: ready"), QStringLiteral("Firefox: ready")}));
    EXPECT_EQ(card.data(card.index(2), OtherMediaCardModel::NameRole).toString(), QStringLiteral("Firefox"));

    // Debian's Chromium has its own line, after Chrome; another build of Firefox takes its name.
    remove(QStringLiteral("firefox"));
    put(QStringLiteral("chromium"));
    put(QStringLiteral("firefox-esr"));
    EXPECT_EQ(lines(card),
              (QStringList{QStringLiteral("Chrome: ready"), QStringLiteral("Chromium: ready"), QStringLiteral("Brave: ready"),
                           QStringLiteral("Firefox: ready")}));

    remove(QStringLiteral("firefox-esr"));
    remove(QStringLiteral("chromium"));
    remove(QStringLiteral("brave-browser"));
    remove(QStringLiteral("google-chrome"));
    EXPECT_FALSE(card.hasBrowsers());
    // The second signal comes when the last browser leaves. Spotify is still playing and does not
    // count.
    EXPECT_EQ(browsers.count(), 2);
}

TEST_F(OtherMediaCardTest, AllowBrowsersAsksTheServiceAndTheSwitchStaysApart)
{
    put(QStringLiteral("google-chrome"));
    OtherMediaCardModel card(service.get());
    // Taken after the card is built, so only a reading caused by allowBrowsers can raise the
    // count.
    const int polls = service->pollCount();
    card.allowBrowsers();
    ASSERT_TRUE(lane.settle());
    EXPECT_GT(service->pollCount(), polls);
    EXPECT_EQ(lines(card), QStringList{QStringLiteral("Chrome: ready")});
}

// A browser that runs is running, whether or not it plays anything: the card lists it from the
// desktop's running applications and asks its extension where it stands.
TEST_F(OtherMediaCardTest, ABrowserThatPlaysNothingIsStillRunning)
{
    class Bridge : public FakeScriptRunner
    {
    public:
        int automationPermission(const QString &appId, bool, bool isRunning) const override
        {
            // Gives each browser a different answer: Chromium 0, which the card shows as ready,
            // Chrome a refusal, and anything else still to be asked.
            return !isRunning ? NotRunning : appId == "chromium" ? 0 : appId == "google-chrome" ? NotPermitted : WouldRequireConsent;
        }
    };
    Bridge bridge;
    FakeWorkspace workspace;
    OtherMediaCardModel idle(service.get(), &workspace, &bridge);
    // With nothing running and nothing playing the card is empty. It also shows that the second
    // card's rows come from the applications set below.
    EXPECT_FALSE(idle.hasBrowsers());

    // An accessory application, without an ordinary place among the open ones, still counts as a
    // running browser.
    RunningApp helper = FakeWorkspace::app(3, "chromium", "Chromium", RunningApp::Policy::Accessory);
    workspace.apps = {FakeWorkspace::app(1, "google-chrome", "Google Chrome"), FakeWorkspace::app(2, "firefox-esr", "Firefox"),
                      helper, FakeWorkspace::app(4, "org.example.Editor", "Editor")};
    OtherMediaCardModel card(service.get(), &workspace, &bridge);
    EXPECT_TRUE(card.hasBrowsers());
    // The order is again the fixed one, not that of the list, and the editor is left out because
    // it is no browser.
    EXPECT_EQ(lines(card), (QStringList{QStringLiteral("Chrome: the Sarvel extension is off"), QStringLiteral("Chromium: ready"),
                                        QStringLiteral("Firefox: not allowed yet")}));
    EXPECT_EQ(card.data(card.index(2), OtherMediaCardModel::NameRole).toString(), QStringLiteral("Firefox"));

    // Looked at again when the card comes back on screen.
    workspace.apps.clear();
    card.refresh();
    EXPECT_FALSE(card.hasBrowsers());
}

// --- pill pickers on rows

TEST(PickerRows, ChoicesStayOnePillWhileItFitsElseTheFewestEvenRows)
{
    const QStringList names = VoiceAssistant::holdKeyNames();
    // The widths below are matched to the names by position, and the last row of the table reads
    // names[5], so another number of keys must stop the test here.
    ASSERT_EQ(names.size(), 6);
    const QList<qreal> widths{50, 60, 55, 65, 40, 25}; // as measured, 295 in all
    // One pill: 295 + 6 * 32 + 5 * 2 + 10 = 507.
    EXPECT_EQ(PickerRows::pillWidth(widths), 507);
    EXPECT_EQ(PickerRows::pillWidth({49.2}), 50 + 32 + 10); // a part of a pixel takes a whole one
    struct Case
    {
        qreal available;
        QList<QStringList> rows;
    };
    // A width equal to the space still fits: 507 is one pill, 506 is not. At 506 the rows of three
    // need 275 and 240. At 239 neither fits, while the rows of two need 186, 196 and 141. With no
    // space at all each name gets its own row, so the search ends and no choice is lost.
    const QList<Case> cases{
        {600, {names}},
        {507, {names}},
        {506, {names.mid(0, 3), names.mid(3)}},
        // Three rows of two when a row of three is too wide: 65 + 40 + 25 + 96 + 4 + 10 = 240.
        {239, {names.mid(0, 2), names.mid(2, 2), names.mid(4)}},
        {0, {{names[0]}, {names[1]}, {names[2]}, {names[3]}, {names[4]}, {names[5]}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.available);
        EXPECT_EQ(PickerRows::split(names, widths, c.available), c.rows);
    }
    // Five choices in two rows: the first row takes the extra one.
    const QStringList five = names.mid(0, 5);
    // One pill would need 448. The rows of three and two need 275 and 181, which fit in 300.
    EXPECT_EQ(PickerRows::split(five, widths.mid(0, 5), 300), (QList<QStringList>{five.mid(0, 3), five.mid(3)}));
    // No choices give no rows, not one empty row.
    EXPECT_TRUE(PickerRows::split({}, {}, 100).isEmpty());

    PickerRows rows;
    QVariantList measured;
    for (qreal w : widths)
        measured << w;
    // The same split through the variant lists that rows() takes and returns: 506 again gives two
    // rows of three.
    const QVariantList split = rows.rows(names, measured, 506);
    ASSERT_EQ(split.size(), 2);
    EXPECT_EQ(split.first().toStringList(), names.mid(0, 3));
}
