#include "QuitSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_pair[2] = {-1, -1};
pthread_t g_mainThread;
// Set while the main thread holds the signals for an exec.
std::atomic<bool> g_holding{false};
// Handlers running now, so the hold can wait for one that started before it.
std::atomic<int> g_inHandler{0};

sigset_t quitSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

void onQuitSignal(int signal)
{
    const int saved = errno;
    g_inHandler.fetch_add(1);
    if (g_holding.load() && !pthread_equal(pthread_self(), g_mainThread)) {
        // Another thread took the signal while the main thread holds it for the exec: it is
        // passed to the main thread, where it stays pending across the exec.
        pthread_kill(g_mainThread, signal);
    } else {
        const char c = 1;
        [[maybe_unused]] const auto n = ::write(g_pair[1], &c, 1);
    }
    g_inHandler.fetch_sub(1);
    errno = saved;
}

bool requestWaiting()
{
    pollfd p{g_pair[0], POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}
} // namespace

namespace QuitSignals {

bool install()
{
    if (g_pair[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pair) != 0)
        return false;
    // The handler never waits on a full pair; a request already marked is enough.
    ::fcntl(g_pair[1], F_SETFL, ::fcntl(g_pair[1], F_GETFL) | O_NONBLOCK);
    ::fcntl(g_pair[0], F_SETFL, ::fcntl(g_pair[0], F_GETFL) | O_NONBLOCK);
    g_mainThread = pthread_self();
    struct sigaction sa = {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // An image started by a rest inherits the signals blocked; one that came during the exec
    // is handled now.
    const sigset_t set = quitSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return true;
}

int readDescriptor()
{
    return g_pair[0];
}

bool take()
{
    if (g_pair[0] < 0)
        return false;
    bool any = false;
    char buffer[16];
    while (::read(g_pair[0], buffer, sizeof buffer) > 0)
        any = true;
    return any;
}

bool holdForExec()
{
    if (g_pair[0] >= 0 && !pthread_equal(pthread_self(), g_mainThread))
        return false;
    const sigset_t set = quitSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    g_holding.store(true);
    // A handler that began before the hold has marked its request once it is done.
    while (g_inHandler.load() != 0)
        sched_yield();
    if (g_pair[0] >= 0 && requestWaiting()) {
        releaseAfterFailedExec();
        return false;
    }
    return true;
}

void releaseAfterFailedExec()
{
    g_holding.store(false);
    const sigset_t set = quitSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

} // namespace QuitSignals
