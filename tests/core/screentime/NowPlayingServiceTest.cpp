/*
 * Checks the service that polls media players, picks one track to show, passes commands on, lowers
 * the volume while the assistant speaks and credits listening time per song. Player work runs on a
 * lane: a call such as poll(), send() or duck() queues work, and settle() waits until it is done
 * and its answer applied, so results are read after it. The record of what was lowered and the
 * listening counters live in the preferences, which outlast one service, so building a second
 * service in the same test stands for a restart.
 */
#include "FakeScriptRunner.h"
#include "FakeMediaPlayers.h"
#include "TestEnvironment.h"
#include "StandInServices.h"
#include "foundation/Clock.h"
#include "platform/Worker.h"
#include "screentime/NowPlayingService.h"
#include "TestLane.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <memory>

using Player = NowPlayingService::Player;
using Access = NowPlayingService::Access;

namespace {

class NowPlayingTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first because make() already uses the preferences and the account.
        SarvelTest::SetUp();
        make();
    }
    void TearDown() override
    {
        // The service works with the preferences and the account, so it has to go before the base
        // class takes them down.
        service.reset();
        SarvelTest::TearDown();
    }
    // Builds a fresh service on the same clock, players, preferences and lane. A test calls it
    // again to play a restart or after changing scripts, which is read only here.
    void make()
    {
        NowPlayingService::Environment env(clock, players, *prefs(), *standInAccount(), lane);
        env.scripts = scripts;
        // Stands in for the pause between fade steps, so a fade takes no real time. The hook is
        // looked up at each step, so a test can set it after the service is built.
        env.sleep = [this](int) {
            if (onFadeStep)
                onFadeStep();
        };
        service = std::make_unique<NowPlayingService>(env);
    }
    // One poll, its answer applied.
    void pollNow(double secondsLater = 2)
    {
        // The clock moves before the poll because listening time is measured from one poll to the
        // next.
        clock.advanceSeconds(secondsLater);
        service->poll();
        ASSERT_TRUE(lane.settle());
    }
    // Starting polls once by itself, so after this helper the poll count is 1 when a player is
    // present.
    void start()
    {
        service->start();
        ASSERT_TRUE(lane.settle());
    }
    static MediaPlayerState spotify(const QString &status, const QString &title = "Song", std::optional<double> volume = 0.6)
    {
        auto s = FakeMediaPlayers::player("spotify", status, title, "Band", volume);
        s.artUrl = "https://i.scdn.example/cover.jpg";
        return s;
    }

    ManualClock clock;
    FakeMediaPlayers players;
    // Null unless a test sets it; browsers are then read through the desktop's media controls
    // alone.
    ScriptRunner *scripts = nullptr;
    // The players' lane, as the application hands one in; it outlives every service made here.
    TestLane lane;
    std::function<void()> onFadeStep;
    std::unique_ptr<NowPlayingService> service;
};

TEST_F(NowPlayingTest, WhichTrackIsShown)
{
    const auto music = [](const QString &status) {
        return FakeMediaPlayers::player("org.gnome.Rhythmbox3", status, "Tune", "Choir");
    };
    const auto tab = [](const QString &status) { return FakeMediaPlayers::player("firefox", status, "Video", ""); };
    // A playing player beats a paused one. Between equals Spotify beats Music, whatever the order
    // they are listed in. A paused tab is never shown, while a paused Spotify or Music still is.
    const struct
    {
        const char *what;
        QList<MediaPlayerState> present;
        std::optional<std::pair<Player, bool>> shown;
    } cases[] = {
        {"both playing", {spotify("Playing"), music("Playing")}, std::make_pair(Player::Spotify, true)},
        {"Spotify paused, music playing", {spotify("Paused"), music("Playing")}, std::make_pair(Player::Music, true)},
        {"music paused, a tab playing", {music("Paused"), tab("Playing")}, std::make_pair(Player::Browser, true)},
        {"both paused", {music("Paused"), spotify("Paused")}, std::make_pair(Player::Spotify, false)},
        {"a paused tab gives nothing", {tab("Paused")}, std::nullopt},
        {"stopped", {spotify("Stopped")}, std::nullopt},
        {"nothing running", {}, std::nullopt},
    };
    for (const auto &c : cases) {
        // The fake holds the players and their order separately, so both are cleared before the
        // next case.
        players.order.clear();
        players.players.clear();
        for (const auto &p : c.present)
            players.put(p);
        // A new service per case starts the poll count afresh, so a browser is read on its first
        // poll and no earlier track is left over.
        make();
        start();
        const auto track = service->track();
        ASSERT_EQ(track.has_value(), c.shown.has_value()) << c.what;
        if (track) {
            EXPECT_EQ(track->player, c.shown->first) << c.what;
            EXPECT_EQ(track->isPlaying, c.shown->second) << c.what;
        }
        if (c.present.isEmpty()) {
            for (Player p : NowPlayingService::allPlayers())
                EXPECT_EQ(service->access().value(p), Access::NotRunning);
            EXPECT_FALSE(service->isPolling());
        }
    }
    // Spotify's cover address comes with its reply.
    players.order.clear();
    players.players.clear();
    players.put(spotify("Playing"));
    make();
    start();
    EXPECT_EQ(service->track()->artworkURL, QStringLiteral("https://i.scdn.example/cover.jpg"));
    EXPECT_EQ(service->runningPlayers(), QList<Player>{Player::Spotify});
    EXPECT_EQ(service->access().value(Player::Spotify), Access::Granted);
    EXPECT_FALSE(service->needsConsent());
}

TEST_F(NowPlayingTest, BrowsersAreReadOnPollsOneFourSevenAndKeptBetween)
{
    players.put(FakeMediaPlayers::player("chromium", "Playing", "Video"));
    start(); // poll 1 reads the browser
    ASSERT_TRUE(service->track());
    EXPECT_EQ(service->track()->title, "Video");
    EXPECT_EQ(service->runningBrowsers(), QList<Player>{Player::Chromium});
    // The status is changed directly in the fake instead of through put(), which would tell the
    // service and cause a read outside the browser's turn.
    players.players["org.mpris.MediaPlayer2.chromium"].status = "Paused";
    pollNow(); // 2: not read, the last reading stays
    pollNow(); // 3
    EXPECT_TRUE(service->track());
    pollNow(); // 4: read again
    EXPECT_FALSE(service->track());
    // One poll from start() and three by hand.
    EXPECT_EQ(service->pollCount(), 4);
}

TEST_F(NowPlayingTest, PollsNeverOverlapAndPublishOnlyChanges)
{
    players.put(spotify("Playing"));
    start();
    QSignalSpy access(service.get(), &NowPlayingService::accessChanged);
    QSignalSpy track(service.get(), &NowPlayingService::trackChanged);
    const int before = service->pollCount();
    // The second call is dropped, not queued: the count rises by one only.
    service->poll();
    service->poll(); // the first one's answer has not come back
    EXPECT_EQ(service->pollCount(), before + 1);
    ASSERT_TRUE(lane.settle());
    pollNow();
    // Both polls found the same song in the same state, so neither signal is sent.
    EXPECT_EQ(access.count(), 0);
    EXPECT_EQ(track.count(), 0);
}

TEST_F(NowPlayingTest, PollingRunsOnlyWhileAPlayerIsThere)
{
    start();
    EXPECT_FALSE(service->isPolling());
    // put() announces the player. The service reacts to that alone, as nothing here calls poll().
    players.put(spotify("Playing"));
    ASSERT_TRUE(lane.settle());
    EXPECT_TRUE(service->isPolling());
    EXPECT_TRUE(service->track());
    players.remove(spotify("Playing").name);
    ASSERT_TRUE(lane.settle());
    EXPECT_FALSE(service->isPolling());
    EXPECT_FALSE(service->track());
}

TEST_F(NowPlayingTest, APausedPlayerIsAskedOnlyWhenItTellsOfAChange)
{
    players.put(spotify("Playing"));
    start();
    EXPECT_TRUE(service->isPolling());
    // Polling stops once nothing is playing, but the paused track stays on show.
    players.put(spotify("Paused"));
    ASSERT_TRUE(lane.settle());
    EXPECT_FALSE(service->isPolling());
    ASSERT_TRUE(service->track());
    EXPECT_FALSE(service->track()->isPlaying);
    // A minute passing must not cause a single read; only an announcement does.
    const int reads = players.reads;
    clock.advanceSeconds(60);
    EXPECT_EQ(players.reads, reads);

    // Playing again, in a browser tab: read at once, though not the browser's turn.
    players.put(FakeMediaPlayers::player("chromium", "Playing", "Video"));
    ASSERT_TRUE(lane.settle());
    EXPECT_TRUE(service->isPolling());
    ASSERT_TRUE(service->track());
    EXPECT_EQ(service->track()->title, "Video");
}

TEST_F(NowPlayingTest, AChangeToldWhileAPollIsOutIsAskedAgain)
{
    players.put(spotify("Playing"));
    start();
    service->poll(); // out, and will find it playing
    // Polls never overlap, so this announcement cannot start one at once. It has to be remembered
    // and lead to another poll after the first answer, or the track would stay on "playing" with
    // nothing left to correct it.
    players.put(spotify("Paused")); // told meanwhile
    ASSERT_TRUE(lane.settle());
    EXPECT_FALSE(service->track()->isPlaying);
    EXPECT_FALSE(service->isPolling());
}

TEST_F(NowPlayingTest, MusicCoverIsFetchedOncePerSong)
{
    auto rhythmbox = FakeMediaPlayers::player("org.gnome.Rhythmbox3", "Playing", "Tune", "Choir");
    rhythmbox.artUrl = "file:///covers/tune.png";
    players.covers.insert("file:///covers/tune.png", QByteArray("PNG"));
    players.put(rhythmbox);
    // Called on the service directly, because the helper would settle first and the spy below
    // would miss both signals.
    service->start();
    // First published without a cover, then again with it.
    QSignalSpy changed(service.get(), &NowPlayingService::trackChanged);
    ASSERT_TRUE(lane.settle());
    ASSERT_TRUE(service->track());
    // The cover's bytes "PNG" in base64 are UE5H. The file is turned into a data address instead
    // of passing on its path.
    EXPECT_EQ(service->track()->artworkURL, QStringLiteral("data:image/png;base64,UE5H"));
    EXPECT_EQ(changed.count(), 2);
    pollNow();
    pollNow();
    // The two later polls find the same song and reuse its cover.
    EXPECT_EQ(players.coverReads, 1);
    EXPECT_EQ(service->track()->artworkURL, QStringLiteral("data:image/png;base64,UE5H"));
}

TEST_F(NowPlayingTest, CommandsGoToThePlayerOfTheTrack)
{
    players.put(spotify("Playing"));
    players.put(FakeMediaPlayers::player("firefox", "Playing", "Video"));
    start();
    // Both players are playing and Spotify ranks first, so the command goes there, translated to
    // the player's own "Next".
    service->send("next track");
    ASSERT_TRUE(lane.settle());
    EXPECT_EQ(players.commands, QStringList{"org.mpris.MediaPlayer2.spotify Next"});

    // A tab's track: only play/pause, and it only pauses.
    players.commands.clear();
    // With Spotify paused, the Firefox tab is the only one playing and takes over as the track.
    players.players["org.mpris.MediaPlayer2.spotify"].status = "Paused";
    pollNow(2);
    pollNow(2);
    pollNow(2); // a browser poll
    ASSERT_EQ(service->track()->player, Player::Browser);
    service->send("next track");
    ASSERT_TRUE(lane.settle());
    EXPECT_TRUE(players.commands.isEmpty());
    // For a tab the toggle is sent as a plain "Pause", so it can stop the tab but never start it.
    service->send("playpause");
    ASSERT_TRUE(lane.settle());
    EXPECT_EQ(players.commands, QStringList{"org.mpris.MediaPlayer2.firefox Pause"});
}

TEST_F(NowPlayingTest, CommandWithoutTrackGoesToTheFirstPresentPlayer)
{
    // A stopped player gives no track but still counts as present, so it can receive the command.
    players.put(spotify("Stopped"));
    start();
    EXPECT_FALSE(service->track());
    const int polls = service->pollCount();
    service->send("playpause");
    ASSERT_TRUE(lane.settle());
    EXPECT_EQ(players.commands, QStringList{"org.mpris.MediaPlayer2.spotify PlayPause"});
    // A command is followed by one poll, so that its effect shows without waiting for the next
    // regular one.
    EXPECT_EQ(service->pollCount(), polls + 1);

    // No player: nothing sent, no poll.
    players.remove(spotify("Stopped").name);
    ASSERT_TRUE(lane.settle());
    players.commands.clear();
    // Counted after the removal has settled, so a poll caused by the removal itself is not
    // mistaken for one caused by the command.
    const int after = service->pollCount();
    service->send("playpause");
    ASSERT_TRUE(lane.settle());
    EXPECT_TRUE(players.commands.isEmpty());
    EXPECT_EQ(service->pollCount(), after);
}

TEST_F(NowPlayingTest, LoweringIsOnRecordBeforeTheFadeAndPutBackAfterwards)
{
    players.put(spotify("Playing", "Song", 0.6));
    players.put(FakeMediaPlayers::player("firefox", "Playing", "Video"));
    start();
    QVariant onRecord;
    onFadeStep = [&] {
        // Keeps the first record found during the fade. Later steps leave it alone, so it shows
        // the state before the browser was added.
        if (!onRecord.isValid())
            onRecord = prefs()->value(NowPlayingService::kDuckedKey);
    };
    service->duck();
    ASSERT_TRUE(lane.settle());
    // Players in their order: Spotify is on record before its fade, the browser after it.
    const QVariantMap ledger = onRecord.toMap();
    // The level is stored in percent, 0.6 as 60, under the application id and not the bus name
    // used for commands.
    EXPECT_EQ(ledger.value("volumes").toMap(), (QVariantMap{{"com.spotify.client", 60}}));
    EXPECT_EQ(ledger.value("browsers").toStringList(), QStringList{});
    EXPECT_EQ(prefs()->value(NowPlayingService::kDuckedKey).toMap().value("browsers").toStringList(), QStringList{"browser"});
    // Twelve steps lead from 60 to 15, a quarter of the level. They are small at both ends and
    // largest in the middle: with t = step/12 they fit 60 - 45 × (3t² - 2t³), rounded, so step 6
    // gives 37.5 and is sent as 38.
    EXPECT_EQ(players.volumes,
              (QStringList{"org.mpris.MediaPlayer2.spotify 59", "org.mpris.MediaPlayer2.spotify 57",
                           "org.mpris.MediaPlayer2.spotify 53", "org.mpris.MediaPlayer2.spotify 48",
                           "org.mpris.MediaPlayer2.spotify 43", "org.mpris.MediaPlayer2.spotify 38",
                           "org.mpris.MediaPlayer2.spotify 32", "org.mpris.MediaPlayer2.spotify 27",
                           "org.mpris.MediaPlayer2.spotify 22", "org.mpris.MediaPlayer2.spotify 18",
                           "org.mpris.MediaPlayer2.spotify 16", "org.mpris.MediaPlayer2.spotify 15"}));

    // Speaking again before putting back keeps the first saved level.
    players.volumes.clear();
    // Were the level read again here, 15 would be saved over 60 and the put-back would stop at 15.
    service->duck();
    ASSERT_TRUE(lane.settle());
    EXPECT_TRUE(players.volumes.isEmpty());

    service->unduck(false);
    ASSERT_TRUE(lane.settle());
    EXPECT_EQ(players.volumes.last(), "org.mpris.MediaPlayer2.spotify 60");
    // The put-back is a fade of twelve steps too, ending on the saved 60.
    EXPECT_EQ(players.volumes.size(), 12);
    EXPECT_FALSE(prefs()->contains(NowPlayingService::kDuckedKey));
}

TEST_F(NowPlayingTest, WhatIsLoweredDependsOnTheLevelAndState)
{
    const struct
    {
        const char *status;
        double volume;
        // The last level sent, or nothing when the player must be left alone. A quarter of 5 is
        // 1.25, sent as 1. A silent or paused player gets no volume command and leaves no record.
        std::optional<int> lowered;
    } cases[] = {
        {"Playing", 0.05, 1},
        {"Playing", 0.0, std::nullopt},
        {"Paused", 0.6, std::nullopt},
    };
    for (const auto &c : cases) {
        players.order.clear();
        players.players.clear();
        players.volumes.clear();
        players.put(spotify(c.status, "Song", c.volume));
        make();
        start();
        service->duck();
        ASSERT_TRUE(lane.settle());
        if (c.lowered) {
            EXPECT_EQ(players.volumes.last(), QStringLiteral("org.mpris.MediaPlayer2.spotify %1").arg(*c.lowered)) << c.volume;
        } else {
            EXPECT_TRUE(players.volumes.isEmpty()) << c.status << c.volume;
            EXPECT_FALSE(prefs()->contains(NowPlayingService::kDuckedKey));
        }
        // The preferences are shared by all cases, so the record has to go before the next service
        // starts, or that one would put the volume back.
        service->unduck(false);
        ASSERT_TRUE(lane.settle());
    }
}

TEST_F(NowPlayingTest, PuttingBackLeavesAVolumeTheUserMoved)
{
    const struct
    {
        // The volume was lowered to 15. Up to two points away counts as untouched, so 14 and 17 go
        // back to 60. At three points away, 18 and 12, the user has moved it and it stays.
        double current;
        bool restored;
    } cases[] = {{0.14, true}, {0.17, true}, {0.18, false}, {0.12, false}};
    for (const auto &c : cases) {
        players.order.clear();
        players.players.clear();
        players.put(spotify("Playing", "Song", 0.6));
        make();
        start();
        service->duck();
        ASSERT_TRUE(lane.settle());
        // Set directly in the fake, as if the user had moved the slider while it was lowered.
        players.players["org.mpris.MediaPlayer2.spotify"].volume = c.current;
        players.volumes.clear();
        // With true the put-back is done by the time the call returns, in one jump to 60, so no
        // settle() is needed.
        service->unduck(true);
        EXPECT_EQ(players.volumes, c.restored ? QStringList{"org.mpris.MediaPlayer2.spotify 60"} : QStringList()) << c.current;
        // The record goes even when the volume is left alone; otherwise the next start would
        // change it after all.
        EXPECT_FALSE(prefs()->contains(NowPlayingService::kDuckedKey)) << c.current;
    }
}

TEST_F(NowPlayingTest, MediaLeftLoweredByACrashIsPutBackAtStart)
{
    // Written before start(), as an earlier run would leave it. The ids that match no player here
    // must neither stop the repair nor stay on record.
    prefs()->setValue(NowPlayingService::kDuckedKey,
                      QVariantMap{{"volumes", QVariantMap{{"com.spotify.client", 60}, {"com.example.unknown", 40}}},
                                  {"browsers", QStringList{"browser", "org.example.nobrowser"}}});
    // Paused, and still put back: the play state matters for lowering, not for restoring.
    players.put(spotify("Paused", "Song", 0.15));
    start();
    // One jump to 60 without a fade.
    EXPECT_EQ(players.volumes.value(0), "org.mpris.MediaPlayer2.spotify 60");
    EXPECT_EQ(players.volumes.size(), 1);
    EXPECT_FALSE(prefs()->contains(NowPlayingService::kDuckedKey));
}

TEST_F(NowPlayingTest, APutBackAskedBeforeTheLoweringReadTheVolumeStillWins)
{
    players.put(spotify("Playing", "Song", 0.6));
    start();
    // The assistant starts and stops speaking at once: both go to the queue in that order.
    service->duck();
    service->unduck(false);
    ASSERT_TRUE(lane.settle());
    // Steps 0 to 11 are the full way down and the next twelve the way up, 24 in all. The put-back
    // waits its turn instead of overtaking the lowering and finding nothing to restore.
    EXPECT_EQ(players.volumes.value(11), "org.mpris.MediaPlayer2.spotify 15");
    EXPECT_EQ(players.volumes.last(), "org.mpris.MediaPlayer2.spotify 60");
    EXPECT_EQ(players.volumes.size(), 24);
    EXPECT_FALSE(prefs()->contains(NowPlayingService::kDuckedKey));

    // Stopping before even the running players were read leaves nothing lowered either.
    players.volumes.clear();
    // The first put-back has nothing to restore. The last one must not be lost although the
    // lowering before it has only just been queued.
    service->unduck(false);
    service->duck();
    service->unduck(true);
    ASSERT_TRUE(lane.settle());
    EXPECT_EQ(players.volumes.last(), "org.mpris.MediaPlayer2.spotify 60");
    EXPECT_FALSE(prefs()->contains(NowPlayingService::kDuckedKey));
}

TEST_F(NowPlayingTest, APutBackThatTimesOutAtQuitIsRepairedAtTheNextStart)
{
    players.put(spotify("Playing", "Song", 0.6));
    start();
    // A player that hangs in the middle of the lowering fade holds the worker.
    QSemaphore release;
    // The semaphore starts empty, so the fade stops at its first step and keeps the lane busy.
    onFadeStep = [&] { release.acquire(); };
    service->duck();
    QDeadlineTimer recorded(5000);
    // settle() cannot be used while the lane is blocked. The event loop is run by hand until the
    // record shows up, for about five seconds at most.
    while (!prefs()->contains(NowPlayingService::kDuckedKey) && !recorded.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(prefs()->contains(NowPlayingService::kDuckedKey));
    QElapsedTimer elapsed;
    elapsed.start();
    service->applicationWillTerminate();
    // Quitting waits for the put-back but gives up after a limited time, so a hanging player
    // delays the exit without blocking it.
    EXPECT_GE(elapsed.elapsed(), 1400);
    EXPECT_LT(elapsed.elapsed(), 3000);
    // Nothing was put back in time, so the record stays: this is what the ended process leaves.
    const QVariant leftover = prefs()->value(NowPlayingService::kDuckedKey);
    EXPECT_EQ(leftover.toMap().value("volumes").toMap(), (QVariantMap{{"com.spotify.client", 60}}));
    // More permits than the fades have steps, so the rest runs through without blocking again.
    release.release(100);
    ASSERT_TRUE(lane.settle());
    // The hook refers to the semaphore in this test, so it is dropped before that goes out of
    // scope.
    onFadeStep = nullptr;
    service.reset();

    // The next start finds the player as the ended run left it, and the record.
    players.players["org.mpris.MediaPlayer2.spotify"].volume = 0.15;
    players.volumes.clear();
    prefs()->setValue(NowPlayingService::kDuckedKey, leftover);
    make();
    start();
    EXPECT_EQ(players.volumes, QStringList{"org.mpris.MediaPlayer2.spotify 60"});
    EXPECT_FALSE(prefs()->contains(NowPlayingService::kDuckedKey));
}

TEST_F(NowPlayingTest, ListeningIsCreditedPerSongWithACap)
{
    // The account must be set before activateAccount(), which loads the counters kept for it.
    standInAccount()->setUserID(QStringLiteral("A"));
    service->activateAccount();
    players.put(spotify("Playing"));
    start(); // the song appears: nothing credited yet
    pollNow(2);
    pollNow(2);
    const QString key = QStringLiteral("Song \u2014 Band");
    // Two polls, each 2 s after the one before, with the song playing.
    EXPECT_DOUBLE_EQ(service->listenSeconds().value(key), 4.0);
    pollNow(20);
    // A gap of 20 s adds only 6, from 4 to 10, so a long pause between polls is not credited in
    // full.
    EXPECT_DOUBLE_EQ(service->listenSeconds().value(key), 10.0);
    EXPECT_TRUE(service->focusListenSeconds().isEmpty());
    // While the timer runs, time counts twice: these 2 s bring the total to 12 and the focus
    // counter to 2.
    service->setTimerActive(true);
    pollNow(2);
    EXPECT_DOUBLE_EQ(service->focusListenSeconds().value(key), 2.0);

    // Paused: the song is credited up to the poll that finds it paused, then nothing more.
    // More than 30 s after the last save: written under the account.
    service->setTimerActive(false);
    players.players["org.mpris.MediaPlayer2.spotify"].status = "Paused";
    pollNow(2);
    pollNow(3);
    // The poll that finds the song paused adds its 2 s, as it was playing at the poll before: 12 +
    // 2 = 14. The next 3 s add nothing.
    EXPECT_DOUBLE_EQ(service->listenSeconds().value(key), 14.0);
    EXPECT_DOUBLE_EQ(service->focusListenSeconds().value(key), 2.0);
    // The clock has moved 2 + 2 + 20 + 2 + 2 + 3 = 31 s since the start, just past the saving
    // interval.
    EXPECT_DOUBLE_EQ(prefs()->value(NowPlayingService::kListenKey + "-A").toMap().value(key).toDouble(), 14.0);
    EXPECT_DOUBLE_EQ(prefs()->value(NowPlayingService::kFocusListenKey + "-A").toMap().value(key).toDouble(), 2.0);
}

TEST_F(NowPlayingTest, CountersBelongToTheAccountTheyWereLoadedFor)
{
    prefs()->setValue(NowPlayingService::kListenKey + "-B", QVariantMap{{"Old", 30.0}});
    // A stored value of the wrong type must load as an empty table.
    prefs()->setValue(NowPlayingService::kFocusListenKey + "-B", QString("not a table"));
    players.put(spotify("Playing"));
    start();
    pollNow(2);
    pollNow(40);
    // Before any account: nothing written, least of all under the bare keys.
    EXPECT_FALSE(prefs()->contains(NowPlayingService::kListenKey));

    standInAccount()->setUserID(QStringLiteral("B"));
    service->activateAccount();
    // The time played before the account was active is not carried over to it.
    EXPECT_EQ(service->listenSeconds(), (QHash<QString, double>{{"Old", 30.0}}));
    EXPECT_TRUE(service->focusListenSeconds().isEmpty());

    // The account is erased: its counters go and nothing is written for it any more.
    service->deactivate();
    prefs()->remove(NowPlayingService::kListenKey + "-B");
    standInAccount()->setUserID(std::nullopt);
    // 40 s is longer than the saving interval, and quitting is another chance to save. Neither may
    // write anything now.
    pollNow(40);
    service->applicationWillTerminate();
    EXPECT_FALSE(prefs()->contains(NowPlayingService::kListenKey + "-B"));
    EXPECT_FALSE(prefs()->contains(NowPlayingService::kListenKey));
    standInAccount()->setUserID(QStringLiteral("C"));
    service->activateAccount();
    EXPECT_TRUE(service->listenSeconds().isEmpty());
}

// The browser bridge as the service sees it: Chromium's extension, connected or not.
class ExtensionRunner : public FakeScriptRunner
{
public:
    // The checks run from general to special: not running first, then players that are no
    // browsers, which are always allowed, then Chromium. The service shows 0 as Granted,
    // NotPermitted as Denied and WouldRequireConsent as NeedsConsent.
    int automationPermission(const QString &appId, bool isBrowser, bool isRunning) const override
    {
        if (!isRunning)
            return NotRunning;
        if (!isBrowser)
            return 0;
        if (appId == "chromium" && connected)
            return 0;
        return appId == "chromium" && setUp ? NotPermitted : WouldRequireConsent;
    }
    ScriptResult run(const ScriptRequest &request) override
    {
        // The base class records the request for the test to inspect; its own answer is dropped.
        FakeScriptRunner::run(request);
        // A read answers with one JSON object per line, one for each tab. The playing tab must be
        // picked over the paused one. Other requests get an empty reply.
        if (request.fn == ScriptRequest::MediaFn::Read)
            return reply(R"({"t":"Lecture 4","a":"Prof","p":true,"i":""})"
                         "\n"
                         R"({"t":"Paused tab","a":"","p":false,"i":""})");
        return reply("");
    }
    // Atomic because the test changes the flags while the service may ask for them from the lane's
    // thread.
    std::atomic<bool> connected = false;
    std::atomic<bool> setUp = false;
};

TEST_F(NowPlayingTest, ChromiumTabsGoThroughItsExtensionWhenItIsConnected)
{
    ExtensionRunner extension;
    // Set before make(), which hands the pointer to the service.
    scripts = &extension;
    make();
    players.put(FakeMediaPlayers::player("chromium", "Playing", "From the media controls"));
    start();
    // Not set up: the desktop's media controls stand in, and the card says it is not allowed yet.
    EXPECT_EQ(service->track()->title, "From the media controls");
    EXPECT_EQ(service->access().value(Player::Chromium), Access::NeedsConsent);
    // While the extension may not be used, no request is sent to it, even on a browser poll.
    EXPECT_TRUE(extension.recordedRequests().isEmpty());
    extension.setUp = true;
    pollNow();
    // Poll 2 is not a browser's turn, yet the access is already up to date: permission is asked on
    // polls that do not read the tabs.
    EXPECT_EQ(service->access().value(Player::Chromium), Access::Denied);

    extension.connected = true;
    pollNow();
    pollNow(); // poll 4 reads browsers
    EXPECT_EQ(service->access().value(Player::Chromium), Access::Granted);
    ASSERT_TRUE(service->track());
    EXPECT_EQ(service->track()->title, "Lecture 4");
    EXPECT_EQ(service->track()->player, Player::Chromium);
    // Of the polls so far only the fourth went to the extension, so there is a single request.
    ASSERT_EQ(extension.recordedRequests().size(), 1);
    EXPECT_EQ(extension.recordedRequests().first().appId, "chromium");
    EXPECT_EQ(extension.recordedRequests().first().op, ScriptRequest::Op::MediaTabs);

    // Pausing goes to the tabs, not the media controls.
    service->send("playpause");
    ASSERT_TRUE(lane.settle());
    EXPECT_TRUE(players.commands.isEmpty());
    // Still the last request, because the poll after a command is the fifth and does not read
    // browsers.
    EXPECT_EQ(extension.recordedRequests().last().fn, ScriptRequest::MediaFn::Pause);

    // Lowered to a quarter over half a second, put back in full over 0.8 s.
    service->duck();
    ASSERT_TRUE(lane.settle());
    // The extension does the fading itself: one request with a factor and a duration replaces the
    // twelve steps sent to a player.
    const ScriptRequest lowered = extension.recordedRequests().last();
    EXPECT_EQ(lowered.fn, ScriptRequest::MediaFn::Volume);
    EXPECT_EQ(lowered.factor, 0.25);
    EXPECT_EQ(lowered.ms, 500);
    // The record uses this id, not the "chromium" that requests carry.
    EXPECT_EQ(prefs()->value(NowPlayingService::kDuckedKey).toMap().value("browsers").toStringList(),
              QStringList{"org.chromium.Chromium"});
    service->unduck(false);
    ASSERT_TRUE(lane.settle());
    const ScriptRequest back = extension.recordedRequests().last();
    EXPECT_EQ(back.fn, ScriptRequest::MediaFn::Volume);
    // The factor is relative, so 1.0 restores the tabs without any level having been saved for
    // them.
    EXPECT_EQ(back.factor, 1.0);
    EXPECT_EQ(back.ms, 800);
    EXPECT_FALSE(prefs()->contains(NowPlayingService::kDuckedKey));
}

} // namespace
