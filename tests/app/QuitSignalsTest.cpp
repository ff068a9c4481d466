// The quit signals reach the main thread alone: every other thread starts with them blocked,
// whoever starts it, so one the main thread holds for an exec waits for it and for nothing else.
#include "QuitSignals.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Which of the quit signals the calling thread blocks, as "TERM INT HUP" with a dash for one
// let through.
std::string blockedHere()
{
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    std::string out;
    for (const auto &[signal, name] : {std::pair{SIGTERM, "TERM"}, std::pair{SIGINT, "INT"}, std::pair{SIGHUP, "HUP"}})
        out += (out.empty() ? "" : " ") + std::string(sigismember(&mask, signal) ? name : "-");
    return out;
}

} // namespace

TEST(QuitSignals, NoThreadButTheMainOneTakesThem)
{
    ASSERT_TRUE(QuitSignals::install());
    EXPECT_EQ(blockedHere(), "- - -") << "the main thread";

    std::string ofStdThread, ofQThread, ofThreadOfThread;
    std::thread([&] {
        ofStdThread = blockedHere();
        // Let through where it was started: a thread it starts blocks them all the same.
        sigset_t quit;
        sigemptyset(&quit);
        sigaddset(&quit, SIGTERM);
        sigaddset(&quit, SIGINT);
        sigaddset(&quit, SIGHUP);
        pthread_sigmask(SIG_UNBLOCK, &quit, nullptr);
        std::thread([&] { ofThreadOfThread = blockedHere(); }).join();
    }).join();
    QThread *qt = QThread::create([&] { ofQThread = blockedHere(); });
    qt->start();
    qt->wait();
    delete qt;
    EXPECT_EQ(ofStdThread, "TERM INT HUP");
    EXPECT_EQ(ofQThread, "TERM INT HUP");
    EXPECT_EQ(ofThreadOfThread, "TERM INT HUP");
    EXPECT_EQ(blockedHere(), "- - -") << "starting a thread changed the main thread's own";
}

// A SIGTERM sent to the process while the main thread holds the signals for an exec stays
// pending (the exec would carry it to the new image), however many threads wait meanwhile; let
// through again, it is a request to quit here.
TEST(QuitSignals, AQuitHeldForAnExecWaitsForTheMainThread)
{
    ASSERT_TRUE(QuitSignals::install());
    std::atomic<bool> stop{false};
    std::vector<std::thread> idle;
    for (int i = 0; i < 4; ++i)
        idle.emplace_back([&] {
            while (!stop.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    ASSERT_TRUE(QuitSignals::holdForExec());
    ::kill(::getpid(), SIGTERM);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_TRUE(sigismember(&pending, SIGTERM)) << "another thread took the signal held for the exec";
    QuitSignals::releaseAfterFailedExec();
    EXPECT_TRUE(QuitSignals::take());
    stop = true;
    for (std::thread &t : idle)
        t.join();

    // A request marked before the hold is this image's to handle: no exec.
    ::kill(::getpid(), SIGTERM);
    EXPECT_FALSE(QuitSignals::holdForExec());
    EXPECT_TRUE(QuitSignals::take());
}
