/*
 * Checks how MprisMediaPlayers finds media players on the bus, reads their state, sends them
 * commands and turns a local cover into a PNG. The first two tests need no bus; the integration
 * test puts a fake player on a private one, on a connection of its own. Player and caller live in
 * the same process, so calls that wait for a reply run on a helper thread while the test's thread
 * serves the player. Notifications arrive only while the event loop runs, so the test waits for
 * each before it compares counts.
 */
#include "MprisMediaPlayers.h"
#include "EventLoopWait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <future>
#include <gtest/gtest.h>

namespace {

// A media player as the freedesktop media player interface describes it.
class FakePlayer : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    // Answers the two property calls from the fields below and notes down every call on the player
    // interface. Anything else returns false, which Qt answers with an error.
    bool handleMessage(const QDBusMessage &m, const QDBusConnection &c) override
    {
        const QString member = m.member();
        if (m.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("GetAll")) {
            // GetAll names the wanted interface as its first argument. The root interface says who
            // the player is; any other name gets the playing state.
            const QString iface = m.arguments().value(0).toString();
            QVariantMap props;
            if (iface == QLatin1String("org.mpris.MediaPlayer2")) {
                props.insert("Identity", "Test Player");
                // When the field is empty the key is left out altogether, as with a player that
                // does not offer this optional property.
                if (!desktopEntry.isEmpty())
                    props.insert("DesktopEntry", desktopEntry);
            } else {
                QVariantMap meta;
                meta.insert("xesam:title", "Night Drive");
                meta.insert("xesam:artist", QStringList{"The Band", "Guest"});
                meta.insert("xesam:url", "file:///music/night.ogg");
                meta.insert("mpris:artUrl", "file:///music/night.png");
                props.insert("PlaybackStatus", status);
                props.insert("Metadata", meta);
                props.insert("Volume", volume);
            }
            c.send(m.createReply(QVariant::fromValue(props)));
            return true;
        }
        if (m.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("Set")) {
            if (m.arguments().value(1).toString() == QLatin1String("Volume"))
                volume = m.arguments().value(2).value<QDBusVariant>().variant().toDouble();
            c.send(m.createReply());
            return true;
        }
        if (m.interface() == QLatin1String("org.mpris.MediaPlayer2.Player")) {
            // Commands are only recorded: status stays as it is, whatever was called.
            calls << member;
            c.send(m.createReply());
            return true;
        }
        return false;
    }

    QString desktopEntry = QStringLiteral("spotify");
    QString status = QStringLiteral("Playing");
    double volume = 0.6;
    // Member names in the order they came, compared once the calls have returned.
    QStringList calls;
};

// Runs a call that waits for the player off this thread, which serves the player meanwhile.
template <typename F> auto offThread(F f)
{
    // The async policy is needed: a deferred task would never report ready, and the loop below
    // would not end. Waiting directly on this thread would leave the player's replies unsent.
    auto result = std::async(std::launch::async, f);
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return result.get();
}

} // namespace

TEST(MprisMediaPlayers, OnlyPlayerNamesCount)
{
    EXPECT_TRUE(MprisMediaPlayers::isPlayerName("org.mpris.MediaPlayer2.spotify"));
    EXPECT_TRUE(MprisMediaPlayers::isPlayerName("org.mpris.MediaPlayer2.firefox.instance_1_42"));
    // The prefix alone is not enough, with or without its dot: a name must follow it.
    EXPECT_FALSE(MprisMediaPlayers::isPlayerName("org.mpris.MediaPlayer2."));
    EXPECT_FALSE(MprisMediaPlayers::isPlayerName("org.mpris.MediaPlayer2"));
    EXPECT_FALSE(MprisMediaPlayers::isPlayerName("org.example.Player"));

    // Commands outside the four the service sends, and names that are no players, go nowhere.
    MprisMediaPlayers none(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/sarvel-bus"), QStringLiteral("sarvel-no-mpris")));
    EXPECT_FALSE(none.isAvailable());
    // The name has a player's form here, and "Quit" is the command that is not allowed; in the
    // next call it is the name that does not fit.
    EXPECT_FALSE(none.command("org.mpris.MediaPlayer2.x", "Quit"));
    EXPECT_FALSE(none.read("org.example.Player"));
    QDBusConnection::disconnectFromBus(QStringLiteral("sarvel-no-mpris"));
}

TEST(MprisMediaPlayers, LocalCoverBecomesASmallSquarePicture)
{
    QTemporaryDir dir;
    // Four times as wide as high, so scaling alone would give 160 x 40 and not the square expected
    // below.
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(dir.filePath("cover.jpg")));
    // Never connected: reading a cover from disk has to work without a bus.
    MprisMediaPlayers players(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/sarvel-bus"), QStringLiteral("sarvel-no-mpris2")));
    const auto png = players.coverPng(QUrl::fromLocalFile(dir.filePath("cover.jpg")).toString());
    ASSERT_TRUE(png);
    // Decoded strictly as PNG, so bytes in another format would give a null image and fail the
    // size check.
    const QImage square = QImage::fromData(*png, "PNG");
    EXPECT_EQ(square.size(), QSize(160, 160));
    // An address on the web gives no picture, nor does a local file that is missing.
    EXPECT_FALSE(players.coverPng("https://example.org/cover.jpg"));
    EXPECT_FALSE(players.coverPng(QUrl::fromLocalFile(dir.filePath("missing.png")).toString()));
    QDBusConnection::disconnectFromBus(QStringLiteral("sarvel-no-mpris2"));
}

// A player on a private session bus: run through tests/integration/private-bus.sh.
TEST(MprisMediaPlayersIntegration, PlayersAreFollowedReadAndDriven)
{
    if (!qEnvironmentVariableIsSet("SARVEL_DBUS_INTEGRATION"))
        GTEST_SKIP() << "needs a private session bus";
    QDBusConnection playerBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-mpris"));
    ASSERT_TRUE(playerBus.isConnected());
    FakePlayer player;
    // Registered before the name is claimed further down, so the player can answer as soon as it
    // is seen.
    ASSERT_TRUE(playerBus.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), &player));

    MprisMediaPlayers players(QDBusConnection::sessionBus());
    int changes = 0;
    ASSERT_TRUE(players.watchPlayers([&] { ++changes; }));
    // Nobody owns a player name yet. This holds only on a private bus; on a real desktop a running
    // player would appear here.
    EXPECT_TRUE(players.playerNames().isEmpty());

    const QString name = QStringLiteral("org.mpris.MediaPlayer2.spotify");
    ASSERT_TRUE(playerBus.registerService(name));
    ASSERT_TRUE(waitUntil([&] { return players.playerNames().contains(name); }, 5000));
    // At least one, as the test does not fix how many notifications a new player brings. Later
    // checks count from a fresh starting point.
    EXPECT_GE(changes, 1);

    const auto state = offThread([&] { return players.read(name); });
    ASSERT_TRUE(state);
    EXPECT_EQ(state->desktopEntry, "spotify");
    EXPECT_EQ(state->status, "Playing");
    EXPECT_EQ(state->title, "Night Drive");
    // The player sends the artists as a list; the reader joins them with a comma and a space.
    EXPECT_EQ(state->artist, "The Band, Guest");
    EXPECT_EQ(state->artUrl, "file:///music/night.png");
    // The volume is optional: -1 stands in for a missing one, so the comparison fails instead of
    // reading an empty value.
    EXPECT_DOUBLE_EQ(state->volume.value_or(-1), 0.6);

    // A paused or resumed player is told; a volume change (our own lowering) is not.
    const auto tell = [&](const QVariantMap &changed) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/mpris/MediaPlayer2"),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        // PropertiesChanged carries the interface, the changed values and the names of properties
        // that became invalid, here none.
        signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
        return playerBus.send(signal);
    };
    const int beforeTold = changes;
    // One sender's signals arrive in order: once the status is counted, the volume was seen.
    ASSERT_TRUE(tell({{"Volume", 0.3}}));
    ASSERT_TRUE(tell({{"PlaybackStatus", "Paused"}}));
    ASSERT_TRUE(waitUntil([&] { return changes > beforeTold; }, 5000));
    // Exactly one more for two signals: the status counted, the volume did not.
    EXPECT_EQ(changes, beforeTold + 1);
    ASSERT_TRUE(tell({{"Metadata", QVariantMap{{"xesam:title", "Next"}}}}));
    ASSERT_TRUE(waitUntil([&] { return changes > beforeTold + 1; }, 5000));
    EXPECT_EQ(changes, beforeTold + 2);

    EXPECT_TRUE(offThread([&] { return players.command(name, "PlayPause"); }));
    EXPECT_TRUE(offThread([&] { return players.command(name, "Next"); }));
    EXPECT_EQ(player.calls, (QStringList{"PlayPause", "Next"}));
    // Goes through the property call Set, not a player method, so it changes the fake's volume
    // from 0.6 to 0.15.
    EXPECT_TRUE(offThread([&] { return players.setVolume(name, 0.15); }));
    EXPECT_DOUBLE_EQ(player.volume, 0.15);

    // Without its own program name, the player is known by the program that owns it.
    player.desktopEntry.clear();
    const auto unnamed = offThread([&] { return players.read(name); });
    ASSERT_TRUE(unnamed);
    // Only checked for not being empty, since the owner is this test program and its name depends
    // on the build.
    EXPECT_FALSE(unnamed->desktopEntry.isEmpty());

    ASSERT_TRUE(playerBus.unregisterService(name));
    ASSERT_TRUE(waitUntil([&] { return players.playerNames().isEmpty(); }, 5000));
    // The player is a local object, so it leaves the bus before it is destroyed.
    playerBus.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-mpris"));
}
