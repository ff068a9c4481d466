#include "LinuxInputState.h"
#include "XSyncIdleWatch.h"

#include "PrivateXServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The calls a watch makes, waited for in a real event loop.
struct Calls
{
    int count = 0;
    QEventLoop *loop = nullptr;

    std::function<void()> callback()
    {
        return [this] {
            ++count;
            if (loop)
                loop->quit();
        };
    }
    // True once a call has come; waits up to `ms` for the first.
    bool wait(int ms)
    {
        if (count == 0) {
            QEventLoop l;
            loop = &l;
            QTimer::singleShot(ms, &l, &QEventLoop::quit);
            l.exec();
            loop = nullptr;
        }
        return count > 0;
    }
    // Runs the event loop for `ms`, so that a call that should not come had its chance.
    void settle(int ms)
    {
        QEventLoop l;
        QTimer::singleShot(ms, &l, &QEventLoop::quit);
        l.exec();
    }
};

// The pointer moves (to a new place each time): input for the server, as a hand would give it.
void moveThePointer()
{
    static int step = 0;
    const QString at = QString::number(10 + (++step % 2) * 40);
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), at, at});
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
}

// Waits until the server has seen no input for a little more than the "present" second.
void becomeIdle(XSyncIdleWatch &watch)
{
    QElapsedTimer t;
    t.start();
    for (auto idle = watch.idleMilliseconds(); idle && *idle < XSyncIdleWatch::kPresentMs + 200 && t.elapsed() < 10000;
         idle = watch.idleMilliseconds())
        QThread::msleep(50);
    ASSERT_GE(watch.idleMilliseconds().value_or(0), XSyncIdleWatch::kPresentMs);
}

class XSyncIdleWatchIntegration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Run by CTest under xvfb-run, where this process is the only one that gives input.
        if (!qEnvironmentVariableIsSet("SARVEL_XVFB_INTEGRATION") || qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs a private X server";
    }
};

TEST_F(XSyncIdleWatchIntegration, TheAlarmFiresOnceAtTheNextInput)
{
    XSyncIdleWatch watch;
    ASSERT_TRUE(watch.isAvailable());
    becomeIdle(watch);
    Calls calls;
    ASSERT_TRUE(watch.watch(calls.callback()));
    EXPECT_TRUE(watch.isWatching());
    calls.settle(400);
    EXPECT_EQ(calls.count, 0) << "no input, no call";

    moveThePointer();
    ASSERT_TRUE(calls.wait(30000));
    EXPECT_FALSE(watch.isWatching());
    EXPECT_LT(watch.idleMilliseconds().value_or(-1), XSyncIdleWatch::kPresentMs + 5000);

    // A fired watch is over: more input calls nothing.
    moveThePointer();
    calls.settle(400);
    EXPECT_EQ(calls.count, 1);
}

TEST_F(XSyncIdleWatchIntegration, ACancelledOrReplacedWatchStaysQuiet)
{
    XSyncIdleWatch watch;
    ASSERT_TRUE(watch.isAvailable());
    becomeIdle(watch);
    Calls cancelled, replaced, current;
    ASSERT_TRUE(watch.watch(cancelled.callback()));
    watch.cancel();
    EXPECT_FALSE(watch.isWatching());
    moveThePointer();
    cancelled.settle(400);
    EXPECT_EQ(cancelled.count, 0);

    becomeIdle(watch);
    ASSERT_TRUE(watch.watch(replaced.callback()));
    ASSERT_TRUE(watch.watch(current.callback()));
    moveThePointer();
    ASSERT_TRUE(current.wait(30000));
    current.settle(200);
    EXPECT_EQ(current.count, 1);
    EXPECT_EQ(replaced.count, 0);
    EXPECT_EQ(cancelled.count, 0);
}

TEST_F(XSyncIdleWatchIntegration, InputWithinTheLastSecondCountsAsPresent)
{
    XSyncIdleWatch watch;
    ASSERT_TRUE(watch.isAvailable());
    moveThePointer();
    const auto idle = watch.idleMilliseconds();
    ASSERT_TRUE(idle);
    if (*idle >= XSyncIdleWatch::kPresentMs)
        GTEST_SKIP() << "the machine took more than a second to start xdotool";
    Calls calls;
    ASSERT_TRUE(watch.watch(calls.callback()));
    EXPECT_EQ(calls.count, 0) << "never from inside the call";
    EXPECT_TRUE(calls.wait(30000));
}

TEST_F(XSyncIdleWatchIntegration, TheInputStateTellsOfTheReturn)
{
    LinuxInputState input;
    ASSERT_TRUE(input.isAvailable());
    XSyncIdleWatch probe;
    becomeIdle(probe);
    Calls calls;
    ASSERT_TRUE(input.watchForInput(calls.callback()));
    moveThePointer();
    ASSERT_TRUE(calls.wait(30000));
    EXPECT_LT(input.secondsSinceLastInput().value_or(1e9), 5.0);
}

// A private server, of which this test is the only client that gives input or ends it.
class XSyncIdleWatchOwnServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!PrivateXServer::isInstalled())
            GTEST_SKIP() << "no Xvfb";
        ASSERT_TRUE(x.start());
    }
    void TearDown() override { x.stop(); }

    PrivateXServer x;
};

// The server goes away during a watch: the process lives on, the watch calls back so that its
// caller reads the idle time itself, and no later watch is offered.
TEST_F(XSyncIdleWatchOwnServer, ALostServerEndsTheWatchNotTheProcess)
{
    XSyncIdleWatch watch;
    ASSERT_TRUE(watch.isAvailable());
    becomeIdle(watch);
    Calls calls;
    ASSERT_TRUE(watch.watch(calls.callback()));
    x.process.kill();
    ASSERT_TRUE(x.process.waitForFinished(5000));
    ASSERT_TRUE(calls.wait(30000));
    EXPECT_EQ(calls.count, 1);
    EXPECT_FALSE(watch.isWatching());
    EXPECT_FALSE(watch.watch(calls.callback()));
    EXPECT_FALSE(watch.idleMilliseconds());
}

// No server to reach: nothing is offered, and nothing ends the process.
TEST(XSyncIdleWatch, NoServerOffersNoWatch)
{
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    int n = 4000;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
        ++n;
    qputenv("DISPLAY", ":" + QByteArray::number(n));
    {
        XSyncIdleWatch watch;
        Calls calls;
        EXPECT_FALSE(watch.isAvailable());
        EXPECT_FALSE(watch.watch(calls.callback()));
        EXPECT_FALSE(watch.isWatching());
        LinuxInputState input;
        EXPECT_FALSE(input.watchForInput(calls.callback()));
        calls.settle(50);
        EXPECT_EQ(calls.count, 0);
    }
    qputenv("DISPLAY", savedDisplay);
}

} // namespace
