/*
 * Checks when the tray process reports that it may rest: after a quiet delay with the views
 * loaded, no window open and no hold set. TrayRest takes its time from a ManualWebScheduler, so
 * the cases advance seconds by hand and count restDue signals. Windows and named holds stop the
 * count, and it starts from zero when the last of them ends. The delay itself comes from an
 * environment variable, checked on its own.
 */
#include "session/TrayRest.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct TrayRestTest : ::testing::Test
{
    // Declared before rest, which keeps a pointer to it, so that it is destroyed after it.
    ManualWebScheduler scheduler;
    TrayRest rest{TrayRest::Services{&scheduler, 60}};
    QSignalSpy due{&rest, &TrayRest::restDue};

    // The views were loaded and their last window closed.
    void closedAfterUse()
    {
        rest.setViewsLoaded(true);
        rest.setWindowsOpen(true);
        rest.setWindowsOpen(false);
    }
};

TEST_F(TrayRestTest, RestsAfterSixtyQuietSecondsOnce)
{
    closedAfterUse();
    scheduler.advance(59.9);
    EXPECT_EQ(due.count(), 0);
    scheduler.advance(0.2);
    EXPECT_EQ(due.count(), 1);
    // The signal is not repeated while nothing changes.
    scheduler.advance(600);
    EXPECT_EQ(due.count(), 1);
}

TEST_F(TrayRestTest, NothingToShedWithoutViewsOrWithTheSwitchOff)
{
    // A start at login that never showed a window already costs what a rest would.
    rest.setWindowsOpen(false);
    scheduler.advance(600);
    EXPECT_EQ(due.count(), 0);

    ManualWebScheduler other;
    // A delay of 0 turns resting off; it does not mean resting at once.
    TrayRest off{TrayRest::Services{&other, 0}};
    QSignalSpy offDue{&off, &TrayRest::restDue};
    off.setViewsLoaded(true);
    other.advance(600);
    EXPECT_EQ(offDue.count(), 0);
    EXPECT_FALSE(off.isCounting());
}

TEST_F(TrayRestTest, EachHoldStopsTheCountWhichStartsAgainWhenItEnds)
{
    // Session, a request, lowered media, a notification, a keyring call, a window.
    const QStringList kinds{QStringLiteral("session"), QStringLiteral("request"), QStringLiteral("media"),
                            QStringLiteral("notification"), QStringLiteral("keyring")};
    for (const QString &kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        // The same rest object serves every kind, so the signal of the round before is cleared.
        due.clear();
        closedAfterUse();
        scheduler.advance(50);
        rest.setHold(kind, true);
        scheduler.advance(600);
        EXPECT_EQ(due.count(), 0);
        rest.setHold(kind, false);
        // The count starts from the end of the hold, not from the close.
        scheduler.advance(59);
        EXPECT_EQ(due.count(), 0);
        scheduler.advance(1.5);
        EXPECT_EQ(due.count(), 1);
    }

    due.clear();
    closedAfterUse();
    scheduler.advance(30);
    rest.setWindowsOpen(true);
    scheduler.advance(600);
    rest.setWindowsOpen(false);
    // Had the 30 seconds before the window opened been kept, 89 would have passed here and the
    // signal would be out.
    scheduler.advance(59);
    EXPECT_EQ(due.count(), 0);
    scheduler.advance(1.5);
    EXPECT_EQ(due.count(), 1);
}

TEST_F(TrayRestTest, OverlappingHoldsKeepTheCountStoppedUntilTheLastEnds)
{
    closedAfterUse();
    rest.setHold(QStringLiteral("request"), true);
    // Holds are a set of names, not a counter: set twice, the request still ends with the single
    // release below.
    rest.setHold(QStringLiteral("request"), true);
    rest.setHold(QStringLiteral("session"), true);
    rest.setHold(QStringLiteral("request"), false);
    scheduler.advance(600);
    EXPECT_EQ(due.count(), 0);
    EXPECT_EQ(rest.holds(), QSet<QString>{QStringLiteral("session")});
    rest.setHold(QStringLiteral("session"), false);
    scheduler.advance(60.5);
    EXPECT_EQ(due.count(), 1);
}

TEST(TrayRestDelay, ReadsTheSwitchFromTheEnvironment)
{
    const struct
    {
        // A null value stands for the variable being unset. Negative numbers and text fall back to
        // 60, while "0" is taken as given.
        const char *value;
        int seconds;
    } cases[] = {{nullptr, 60}, {"1", 1}, {"0", 0}, {"-5", 60}, {"soon", 60}, {"120", 120}};
    for (const auto &c : cases) {
        if (c.value)
            qputenv("SARVEL_REST_AFTER", c.value);
        else
            qunsetenv("SARVEL_REST_AFTER");
        EXPECT_EQ(TrayRest::delayFromEnvironment(), c.seconds) << (c.value ? c.value : "unset");
    }
    // The environment belongs to the whole test process, so the variable does not stay behind for
    // later tests.
    qunsetenv("SARVEL_REST_AFTER");
}

TEST_F(TrayRestTest, APostponedRestCountsAgainFromTheStart)
{
    closedAfterUse();
    scheduler.advance(60.5);
    ASSERT_EQ(due.count(), 1);
    // A rest fires once per quiet spell, so without this call the count would not run again.
    rest.postpone();
    scheduler.advance(59);
    EXPECT_EQ(due.count(), 1);
    scheduler.advance(1.5);
    EXPECT_EQ(due.count(), 2);
}

} // namespace
