#include "LinuxInputState.h"
#include "EventLoopWait.h"
#include "X11KeyWatch.h"

#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace {

void xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
}

// The key code of a key by its name. xdotool pressing a right-hand modifier by name presses the
// left one with it (to make the modifier state it expects); by key code it presses that key alone.
QString keycode(const char *name)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    const int code = XKeysymToKeycode(d, XStringToKeysym(name));
    XCloseDisplay(d);
    return QString::number(code);
}

class X11KeyWatchIntegration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Run by CTest under xvfb-run, where this process is the only one that gives input.
        if (!qEnvironmentVariableIsSet("SARVEL_XVFB_INTEGRATION") || qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs a private X server";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs xdotool";
    }
};

TEST_F(X11KeyWatchIntegration, HeldModifiersMakeTheFlagWordTheHoldKeyReads)
{
    X11KeyWatch watch;
    ASSERT_TRUE(watch.open());
    EXPECT_EQ(watch.modifierFlags(), 0u);
    using F = InputState::ModifierFlag;
    struct Case
    {
        const char *key;
        quint32 flags;
    };
    const Case cases[] = {
        {"Alt_L", F::option | F::leftOption},
        {"Alt_R", F::option | F::rightOption},
        {"Control_L", F::control | F::leftControl},
        {"Control_R", F::command | F::rightCommand},
        {"Super_L", F::function},
        {"Shift_R", F::shift | F::rightShift},
    };
    for (const Case &c : cases) {
        xdotool({QStringLiteral("keydown"), keycode(c.key)});
        EXPECT_EQ(watch.modifierFlags(), c.flags) << c.key;
        xdotool({QStringLiteral("keyup"), keycode(c.key)});
        EXPECT_EQ(watch.modifierFlags(), 0u) << c.key;
    }
    // Two at once: Alt with Shift.
    xdotool({QStringLiteral("keydown"), keycode("Alt_L"), QStringLiteral("keydown"), keycode("Shift_L")});
    EXPECT_EQ(watch.modifierFlags(), F::option | F::leftOption | F::shift | F::leftShift);
    xdotool({QStringLiteral("keyup"), keycode("Shift_L"), QStringLiteral("keyup"), keycode("Alt_L")});
}

TEST_F(X11KeyWatchIntegration, ALetterPressIsTimedAModifierPressIsNot)
{
    double now = 100.0;
    X11KeyWatch watch([&now] { return now; });
    ASSERT_TRUE(watch.open());
    QSignalSpy events(&watch, &X11KeyWatch::keyEvent);
    // Nothing pressed since the watch opened.
    EXPECT_TRUE(std::isinf(watch.secondsSinceOtherInput().value_or(0.0)));

    // The hold key itself wakes a poller but is not other input.
    xdotool({QStringLiteral("keydown"), QStringLiteral("Alt_L")});
    ASSERT_TRUE(events.wait(30000));
    EXPECT_TRUE(std::isinf(watch.secondsSinceOtherInput().value_or(0.0)));

    // A letter while it is held is, stamped when it arrives.
    now = 200.0;
    events.clear();
    xdotool({QStringLiteral("key"), QStringLiteral("a")});
    ASSERT_TRUE(events.wait(30000));
    now = 200.04;
    EXPECT_NEAR(watch.secondsSinceOtherInput().value_or(-1), 0.04, 1e-9);
    xdotool({QStringLiteral("keyup"), QStringLiteral("Alt_L")});

    // So is a left click; the wheel is not. Once xdotool has ended, the server has handled its
    // input; a round trip on the watch's connection (reading the modifiers) brings the input's
    // events in, and the next reading takes them, stamped at its time.
    now = 300.0;
    xdotool({QStringLiteral("click"), QStringLiteral("4")});
    watch.modifierFlags();
    now = 301.0;
    EXPECT_NEAR(watch.secondsSinceOtherInput().value_or(-1), 101.0, 1e-9);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    watch.modifierFlags();
    EXPECT_NEAR(watch.secondsSinceOtherInput().value_or(-1), 0.0, 1e-9);
    now = 301.5;
    EXPECT_NEAR(watch.secondsSinceOtherInput().value_or(-1), 0.5, 1e-9);
}

TEST_F(X11KeyWatchIntegration, NothingHeldWakesNobody)
{
    LinuxInputState input;
    int wakes = 0;
    ASSERT_TRUE(input.watchKeyEvents([&wakes] { ++wakes; }));
    EXPECT_EQ(input.modifierFlags(), 0u);
    QTest::qWait(300);
    EXPECT_EQ(wakes, 0);
    // A press wakes it; after the watch is dropped, nothing does.
    xdotool({QStringLiteral("key"), QStringLiteral("Control_L")});
    ASSERT_TRUE(waitUntil([&] { return wakes >= 1; }, 20000)) << "a press woke nobody";
    input.stopWatchingKeyEvents();
    const int before = wakes;
    xdotool({QStringLiteral("key"), QStringLiteral("Control_L")});
    QTest::qWait(200);
    EXPECT_EQ(wakes, before);
}

} // namespace
