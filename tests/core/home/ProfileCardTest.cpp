#include "HomeFixture.h"

#include "home/ProfileCardModel.h"

#include <unistd.h>

class ProfileCardTest : public HomeTest
{
protected:
    NowPlayingService::Track track(bool playing, std::optional<QString> cover = std::nullopt)
    {
        return {QStringLiteral("Clair de Lune"), QStringLiteral("Debussy"), playing, std::move(cover)};
    }
};

TEST_F(ProfileCardTest, NameStatusAndColoursOfTheSelectedTab)
{
    ProfileCardModel card(state.get(), nowPlaying.get());
    state->setDisplayName(QString());
    state->setSelectedTab("dashboard");
    QVariantMap p = card.props();
    EXPECT_EQ(p["name"].toString(), "Sarvel");
    EXPECT_TRUE(card.accessibilityLabel().startsWith("Profile, ")) << card.accessibilityLabel();
    EXPECT_EQ(p["status"].toString(), "Saved on this computer");
    EXPECT_EQ(p["behindGlowColor"].toString(), "#be123c40");
    EXPECT_TRUE(p["innerGradient"].toString().startsWith("linear-gradient(145deg,#"));
    EXPECT_TRUE(p["innerGradient"].toString().endsWith("1a 100%)"));
    EXPECT_TRUE(p["innerGradient"].toString().contains("33 0%,#"));
    EXPECT_FALSE(p["handle"].toString().isEmpty());
    // Missing pictures are sent as empty text, never left out.
    EXPECT_TRUE(p.contains("avatarUrl"));
    EXPECT_TRUE(p.contains("settingsIcon"));

    state->setDisplayName("Maya");
    EXPECT_EQ(card.props()["name"].toString(), "Maya");
    EXPECT_EQ(card.accessibilityLabel(), "Maya, Saved on this computer");
}

TEST_F(ProfileCardTest, MusicKeysFollowTrackThenConsentThenDenialThenIdle)
{
    using P = NowPlayingService::Player;
    using A = NowPlayingService::Access;
    ProfileCardModel card(state.get(), nowPlaying.get());
    auto music = [&] { return ProfileCardModel::musicProps(*nowPlaying); };

    EXPECT_EQ(music(), (QVariantMap{{"musicState", "idle"}, {"musicIdleText", "Open Spotify or a music player"}}));
    nowPlaying->setRunningPlayers({P::Music});
    EXPECT_EQ(music()["musicIdleText"].toString(), "Nothing playing");
    nowPlaying->setAccess({{P::Spotify, A::Denied}});
    EXPECT_EQ(music(), (QVariantMap{{"musicState", "denied"}}));
    // A player still waiting for consent wins over a refused one.
    nowPlaying->setAccess({{P::Spotify, A::Denied}, {P::Music, A::NeedsConsent}});
    EXPECT_EQ(music(), (QVariantMap{{"musicState", "consent"}}));
    // A track wins over every permission state.
    nowPlaying->setTrack(track(false));
    EXPECT_EQ(music(),
              (QVariantMap{{"musicState", "track"}, {"musicTitle", "Clair de Lune"}, {"musicCover", ""}, {"musicPlaying", "0"}}));
    EXPECT_EQ(card.playActionName(), "Play");
    nowPlaying->setTrack(track(true, QStringLiteral("https://covers.example/1.jpg")));
    EXPECT_EQ(music()["musicPlaying"].toString(), "1");
    EXPECT_EQ(music()["musicCover"].toString(), "https://covers.example/1.jpg");
    EXPECT_EQ(card.playActionName(), "Pause");
    EXPECT_EQ(card.accessibilityLabel(), "Now playing Clair de Lune by Debussy. Profile, Saved on this computer");
    EXPECT_FALSE(card.props().contains("artist"));
}

TEST(ProfileCard, OnlySafeCoverAddressesReachThePage)
{
    const QList<QPair<QString, QString>> cases = {
        {"https://i.scdn.co/image/ab67", "https://i.scdn.co/image/ab67"},
        {"data:image/png;base64,iVBOR", "data:image/png;base64,iVBOR"},
        {"HTTPS://covers.example/a.jpg", "HTTPS://covers.example/a.jpg"},
        {"http://covers.example/a.jpg", ""},
        {"file:///home/me/.cache/cover.png", ""},
        {"javascript:alert(1)", ""},
        {"data:text/html,<script>x</script>", ""},
        {"\"><img src=x onerror=alert(1)>", ""},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ProfileCardModel::safeCoverAddress(in), out) << in;
}

TEST_F(ProfileCardTest, MessagesOpenSettingsEvenMidSessionAndDriveThePlayer)
{
    ProfileCardModel card(state.get(), nowPlaying.get());
    startRunning();
    state->setIsCountdownPresented(true);
    card.handle("openSettings");
    EXPECT_EQ(state->selectedTab(), "customize");
    EXPECT_FALSE(state->isCountdownPresented());
    card.handle("playPause");
    card.handle("connectMusic");
    card.handle("openAutomation");
    card.handle("OPENSETTINGS");
    card.handle("");
    EXPECT_EQ(nowPlaying->sent, QStringList{"playpause"});
    EXPECT_EQ(nowPlaying->connects, 1);
}

TEST(ProfileCard, TheHandleIsTheLoginName)
{
    EXPECT_FALSE(ProfileCardModel::loginName().isEmpty());
}
