#include "QuitSignals.h"

#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_pair[2] = {-1, -1};
pthread_t g_mainThread;

sigset_t quitSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

void onQuitSignal(int)
{
    const int saved = errno;
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_pair[1], &c, 1);
    errno = saved;
}

bool requestWaiting()
{
    pollfd p{g_pair[0], POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}
} // namespace

// Every thread this process starts, through whatever library, begins with the quit signals
// blocked, so the kernel hands them to the main thread alone. The threads come from libraries
// that start their own (the web engine starts dozens), so the block is put in where they are all
// made: this definition stands in for the C library's, which it calls.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*start)(void *),
                              void *argument) noexcept
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const Create create = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (!create)
        return EAGAIN;
    // A new thread takes the mask of the thread that makes it.
    const sigset_t quit = quitSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &quit, &before);
    const int result = create(thread, attributes, start, argument);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return result;
}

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
    // A hang-up that whoever started this process chose to ignore (nohup) stays ignored.
    struct sigaction hangUp = {};
    if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
        sigaction(SIGHUP, &sa, nullptr);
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
    // The handler runs on this thread alone, whole, so a request that came before the hold is
    // marked on the pair by now; one that comes from here on stays pending for the new image.
    if (g_pair[0] >= 0 && requestWaiting()) {
        releaseAfterFailedExec();
        return false;
    }
    return true;
}

void releaseAfterFailedExec()
{
    const sigset_t set = quitSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

} // namespace QuitSignals
