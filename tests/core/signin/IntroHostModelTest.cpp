#include "SignInFixture.h"

#include "design/IntroCover.h"
#include "signin/IntroHostModel.h"

#include <optional>

class IntroHostModelTest : public SignInTest
{
protected:
    std::unique_ptr<IntroHostModel> make()
    {
        return std::make_unique<IntroHostModel>(IntroHostModel::Services{&auth, &clock, &*cover, [this] { return reduce; }});
    }
    // Steps the clock to `ms` after `from`, ticking as the timer would.
    void stepTo(IntroHostModel &m, const QDateTime &from, int ms)
    {
        clock.set(from.addMSecs(ms));
        m.tick();
    }
    // One per process start; a case that plays the reveal again starts a fresh one.
    std::optional<IntroCover> cover{std::in_place};
    bool reduce = false;
};

TEST_F(IntroHostModelTest, RevealTimeline)
{
    const struct
    {
        bool reduce;
        int tagline, leave, finished;
    } cases[] = {{false, 1400, 2400, 2850}, {true, 300, 800, 1000}};
    for (const auto &c : cases) {
        reduce = c.reduce;
        auto m = make();
        EXPECT_EQ(m->overlay(), IntroHostModel::Overlay::Reveal);
        EXPECT_TRUE(cover->isActive());
        EXPECT_FALSE(m->isTimerRunning()); // nothing plays before the window is shown
        QSignalSpy finished(m.get(), &IntroHostModel::revealFinished);
        const QDateTime t0 = clock.now();
        m->start();
        EXPECT_TRUE(m->isTimerRunning());
        m->writingFinished(); // the name is written long before the fade
        stepTo(*m, t0, c.tagline - 1);
        EXPECT_FALSE(m->taglineShown());
        stepTo(*m, t0, c.tagline);
        EXPECT_TRUE(m->taglineShown());
        stepTo(*m, t0, c.leave - 1);
        EXPECT_FALSE(m->isLeaving());
        stepTo(*m, t0, c.leave);
        EXPECT_TRUE(m->isLeaving());
        stepTo(*m, t0, c.finished - 1);
        EXPECT_EQ(finished.count(), 0);
        stepTo(*m, t0, c.finished);
        EXPECT_EQ(finished.count(), 1) << c.reduce;
        EXPECT_EQ(m->overlay(), IntroHostModel::Overlay::Empty);
        EXPECT_FALSE(cover->isActive());
        EXPECT_FALSE(m->isTimerRunning());
        m.reset();
        cover.emplace();
    }
}

// The fade waits for the name to be on screen whole, however late that comes; a name whose writing
// never reports still leaves, 10 s after the fade's time.
TEST_F(IntroHostModelTest, TheFadeWaitsForTheWholeName)
{
    const struct
    {
        int writtenAt; // -1: never reported
        int leavesAt;
    } cases[] = {{1700, 2400}, {2400, 2400}, {2401, 2401}, {5200, 5200}, {-1, 12400}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.writtenAt);
        auto m = make();
        const QDateTime t0 = clock.now();
        m->start();
        // The clock as the timer moves it: at each moment it is due, and where the writing reports.
        for (int ms = 0; ms < c.leavesAt && !m->isLeaving(); ++ms) {
            stepTo(*m, t0, ms);
            if (ms == c.writtenAt)
                m->writingFinished();
            ASSERT_FALSE(m->isLeaving()) << "left at " << ms;
        }
        stepTo(*m, t0, c.leavesAt);
        if (c.leavesAt == c.writtenAt)
            m->writingFinished();
        EXPECT_TRUE(m->isLeaving());
        EXPECT_TRUE(m->isTimerRunning());
        m.reset();
        cover.emplace();
    }
}

TEST_F(IntroHostModelTest, TheRevealPlaysOncePerProcess)
{
    auto first = make();
    first->start();
    first->writingFinished();
    const QDateTime t0 = clock.now();
    stepTo(*first, t0, 5000);
    stepTo(*first, t0, 6000);
    ASSERT_EQ(first->overlay(), IntroHostModel::Overlay::Empty);
    // The window closed and built again: no reveal, nothing covers it.
    first.reset();
    auto again = make();
    EXPECT_EQ(again->overlay(), IntroHostModel::Overlay::Empty);
    EXPECT_FALSE(cover->isActive());
    again->start();
    EXPECT_FALSE(again->isTimerRunning());
}

TEST_F(IntroHostModelTest, RepeatedInputFinishesOnce)
{
    auto m = make();
    QSignalSpy finished(m.get(), &IntroHostModel::revealFinished);
    const QDateTime t0 = clock.now();
    m->start();
    stepTo(*m, t0, 200);
    m->finish();
    m->finish();
    stepTo(*m, t0, 400);
    m->finish(); // during the fade
    EXPECT_FALSE(m->taglineShown());
    stepTo(*m, t0, 649);
    EXPECT_EQ(finished.count(), 0);
    stepTo(*m, t0, 650);
    m->finish();
    m->tick();
    stepTo(*m, t0, 5000);
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(IntroHostModelTest, ReceiptFollowsAFreshSignInAndGoesWithSignOut)
{
    auto m = make();
    const QDateTime t0 = clock.now();
    m->start();
    // A fresh sign-in during the reveal waits for it; the window stays covered throughout.
    auth.setPhase(AuthPhase::signedIn(AuthUser{"u", "a@b.co", std::nullopt}));
    auth.setJustSignedIn(true);
    EXPECT_EQ(m->overlay(), IntroHostModel::Overlay::Reveal);
    m->finish();
    stepTo(*m, t0, 450);
    EXPECT_EQ(m->overlay(), IntroHostModel::Overlay::Receipt);
    EXPECT_TRUE(cover->isActive());
    m->receiptFinished();
    EXPECT_FALSE(auth.justSignedIn());
    EXPECT_EQ(m->overlay(), IntroHostModel::Overlay::Empty);
    EXPECT_FALSE(cover->isActive());

    auth.setJustSignedIn(true);
    EXPECT_EQ(m->overlay(), IntroHostModel::Overlay::Receipt);
    auth.setPhase(AuthPhase::signedOut());
    EXPECT_EQ(m->overlay(), IntroHostModel::Overlay::Empty);
    EXPECT_FALSE(cover->isActive());
}
