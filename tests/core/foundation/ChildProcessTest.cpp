// A program started from a thread that blocks signals (in the application every thread but the
// main one blocks the quit signals) begins with none blocked, so SIGTERM and a hang-up end it.
#include "platform/ChildProcess.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>
#include <thread>

TEST(ChildProcess, AProgramStartedOffTheMainThreadBlocksNoSignal)
{
    QByteArray inherited, started;
    std::thread([&] {
        sigset_t quit;
        sigemptyset(&quit);
        sigaddset(&quit, SIGTERM);
        sigaddset(&quit, SIGINT);
        sigaddset(&quit, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &quit, nullptr);
        for (const bool helped : {false, true}) {
            QProcess grep;
            if (helped)
                ChildProcess::startsWithNoSignalBlocked(grep);
            grep.start(QStringLiteral("/bin/grep"), {QStringLiteral("^SigBlk:"), QStringLiteral("/proc/self/status")});
            grep.waitForFinished(60000);
            (helped ? started : inherited) = grep.readAllStandardOutput().trimmed();
        }
    }).join();
    // Without it the program keeps the thread's block: the case this guards against.
    EXPECT_EQ(inherited, "SigBlk:\t0000000000004003");
    EXPECT_EQ(started, "SigBlk:\t0000000000000000");
}
