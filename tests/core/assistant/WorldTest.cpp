#include "AssistantTestSupport.h"
#include "FakeAuthManager.h"
#include "ShieldServicesForTests.h"
#include "StateServices.h"

#include "StandInServices.h"
#include "assistant/ServicesAssistantWorld.h"

#include <QSignalSpy>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The assistant's world over the real session state and habit store: what a confirmed proposal
// changes is what the student then sees.
class WorldTest : public AssistantFixture
{
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        standInAccount()->setUserID(QStringLiteral("user-1"));
        shield = std::make_unique<ShieldServicesForTests>(prefs());
        state = std::make_unique<MeboAppStateManager>(stateServices(&clock));
        ServicesAssistantWorld::Services s;
        s.clock = &clock;
        s.state = state.get();
        s.habits = shield->habits;
        s.calendar = shield->calendar;
        s.nowPlaying = shield->nowPlaying;
        s.screenUsage = shield->screenUsage;
        s.auth = &auth;
        real.setServices(s);
    }
    void TearDown() override
    {
        assistant.reset();
        state.reset();
        shield.reset();
        standInAccount()->setUserID(std::nullopt);
        AssistantFixture::TearDown();
    }
    // The assistant on the real world.
    void useRealWorld() { makeAssistant(&real); }

    FakeAuthManager auth;
    std::unique_ptr<ShieldServicesForTests> shield;
    std::unique_ptr<MeboAppStateManager> state;
    ServicesAssistantWorld real;
};

TEST_F(WorldTest, TheDayIsReadFromTheServices)
{
    state->addMilestone(QStringLiteral("Outline"));
    const AssistantDay day = real.day();
    ASSERT_EQ(day.steps.size(), 1);
    EXPECT_EQ(day.steps.first().text, QStringLiteral("Outline"));
    EXPECT_EQ(day.now, clock.now());
    EXPECT_FALSE(day.isTimerActive);
    EXPECT_FALSE(day.calendarConnected);
    EXPECT_FALSE(day.musicPlayerTrack);

    EXPECT_FALSE(real.isSignedIn());
    auth.setPhase(AuthPhase::signedIn(AuthUser{QStringLiteral("user-1"), QStringLiteral("ada@example.org"), std::nullopt}));
    EXPECT_TRUE(real.isSignedIn());
}

TEST_F(WorldTest, AConfirmedProposalChangesTheSessionState)
{
    useRealWorld();
    state->addMilestone(QStringLiteral("Outline"));
    assistant->send(QStringLiteral("I finished the outline"));
    EXPECT_TRUE(ai->lastContext.contains(QStringLiteral("Focus steps:\n1. Outline")));
    ai->reply(QStringLiteral("{\"say\":\"Nice! Tick it off?\",\"action\":{\"type\":\"complete_step\",\"number\":1}}"));
    ASSERT_TRUE(assistant->proposal());
    EXPECT_FALSE(state->milestoneList().first().isDone); // nothing before the yes
    assistant->confirmProposal(false);
    EXPECT_TRUE(state->milestoneList().first().isDone);
    EXPECT_EQ(assistant->messages().last().text, QStringLiteral("Marked “Outline” done."));

    assistant->send(QStringLiteral("jot this down"));
    ai->reply(QStringLiteral("{\"say\":\"Save it?\",\"action\":{\"type\":\"add_note\",\"title\":\"Ideas\",\"body\":\"cells\"}}"));
    assistant->confirmProposal(false);
    ASSERT_FALSE(state->noteList().isEmpty());
    EXPECT_EQ(state->noteList().first().title, QStringLiteral("Ideas"));
    EXPECT_EQ(state->noteList().first().body, QStringLiteral("cells"));

    QSignalSpy shown(&real, &ServicesAssistantWorld::showAppRequested);
    assistant->send(QStringLiteral("open notes"));
    ai->reply(QStringLiteral("{\"say\":\"Opening.\",\"action\":{\"type\":\"open_page\",\"page\":\"notes\"}}"));
    assistant->confirmProposal(false);
    EXPECT_EQ(state->selectedTab(), QStringLiteral("artifacts"));
    EXPECT_EQ(shown.count(), 0); // only a pause brings the window forward
}

TEST_F(WorldTest, TheTickSoundIsAWaveFile)
{
    const QByteArray wav = ServicesAssistantWorld::tickSound();
    EXPECT_TRUE(wav.startsWith("RIFF"));
    EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
}

} // namespace
