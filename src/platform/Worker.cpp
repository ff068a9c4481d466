#include "Worker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThreadPool>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcPlatform, "sarvel.platform")
} // namespace

std::shared_ptr<void> Worker::inFlightTicket()
{
    std::shared_ptr<std::atomic<int>> count = m_inFlight;
    ++*count;
    return std::shared_ptr<void>(nullptr, [count](void *) { --*count; });
}

void Worker::handBack(bool direct, const std::shared_ptr<void> &ticket, const QPointer<QObject> &guard,
                      const QPointer<QThread> &home, std::function<void()> step)
{
    if (direct) {
        if (guard)
            step();
        return;
    }
    if (!QCoreApplication::instance() || !home)
        return;
    // A relay that lives on the context's thread: the context is only looked at there, so it
    // cannot go between the look and the call.
    auto *relay = new QObject;
    relay->moveToThread(home);
    QMetaObject::invokeMethod(
        relay,
        [relay, ticket, guard, step = std::move(step)] {
            relay->deleteLater();
            if (guard)
                step();
        },
        Qt::QueuedConnection);
}

bool Worker::settle(int ms)
{
    const QDeadlineTimer deadline(ms);
    for (;;) {
        // In slices, with this thread's events between them: a job may wait on something it
        // handed to this thread.
        const qint64 left = deadline.remainingTime();
        const bool idle = drain(left < 0 ? 20 : int(qMin<qint64>(left, 20)));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (idle && *m_inFlight == 0 && drain(0))
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

namespace {
std::atomic<Worker *> g_background{nullptr};
} // namespace

Worker &Worker::background()
{
    if (Worker *lane = g_background.load())
        return *lane;
    // Never destroyed: a process with no lane of the application's ends without waiting on a
    // parse no one will read.
    static ThreadWorker *fallback = new ThreadWorker(QThread::idealThreadCount());
    return *fallback;
}

void Worker::setBackground(Worker *lane)
{
    g_background.store(lane);
}

bool Worker::finish(const char *owner, Pending pending)
{
    if (pending == Pending::Drop)
        discardPending();
    const int ms = exitBoundMs();
    if (drain(ms))
        return true;
    qCWarning(lcPlatform, "%s: a job was still running after %d ms; going on without it", owner, ms);
    // Nothing starts after its owner went.
    discardPending();
    giveUp();
    return false;
}

ThreadWorker::ThreadWorker(int lanes, int exitWaitMs) : m_pool(new QThreadPool), m_exitWaitMs(exitWaitMs < 0 ? kDefaultExitWaitMs : exitWaitMs)
{
    m_pool->setMaxThreadCount(qMax(1, lanes));
    m_pool->setExpiryTimeout(30000);
}

ThreadWorker::~ThreadWorker()
{
    if (m_pool->waitForDone(m_gaveUp ? 0 : m_exitWaitMs)) {
        delete m_pool;
        return;
    }
    // A job still waits on something (a keyring that waits on a person): the process may end
    // with it, so the pool is left to it rather than waited for.
    qCWarning(lcPlatform, "Worker: a job was still running after %d ms; not waiting for it", m_exitWaitMs);
}

void ThreadWorker::post(std::function<void()> job)
{
    m_pool->start(std::move(job));
}

bool ThreadWorker::drain(int ms)
{
    return m_pool->waitForDone(ms);
}

void ThreadWorker::discardPending()
{
    m_pool->clear();
}
