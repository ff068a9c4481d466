/*
 * Gives delayed work two clocks behind one interface. The event loop scheduler makes one QTimer
 * for each delay and finds it again by handle; the manual one keeps a queue sorted by due time and
 * runs it only inside advance(). Handles count up from 1 in both, so 0 can stand for no pending
 * work.
 */
#include "WebScheduler.h"

#include <QTimer>

WebScheduler *WebScheduler::system()
{
    static EventLoopWebScheduler instance;
    return &instance;
}

EventLoopWebScheduler::EventLoopWebScheduler()
{
    m_elapsed.start();
}

EventLoopWebScheduler::~EventLoopWebScheduler() = default;

double EventLoopWebScheduler::now() const
{
    return double(m_elapsed.nsecsElapsed()) / 1e9;
}

WebScheduler::Handle EventLoopWebScheduler::after(double seconds, QObject *guard, std::function<void()> fn)
{
    const Handle handle = m_next++;
    auto *timer = new QTimer(guard);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, handle, timer, fn = std::move(fn)] {
        m_timers.remove(handle);
        // The timer is still delivering its own signal, and owns this running callback, so it must
        // not be deleted at once.
        timer->deleteLater();
        fn();
    });
    // A timer parented to the guard dies with it, which drops the work.
    QObject::connect(timer, &QObject::destroyed, [this, handle] { m_timers.remove(handle); });
    m_timers.insert(handle, timer);
    // Rounds to the nearest millisecond, 0.0126 s to 13 ms; a negative delay becomes 0.
    timer->start(qMax(0, int(seconds * 1000.0 + 0.5)));
    return handle;
}

void EventLoopWebScheduler::cancel(Handle handle)
{
    if (QTimer *timer = m_timers.take(handle)) {
        timer->stop();
        timer->deleteLater();
    }
}

WebScheduler::Handle ManualWebScheduler::after(double seconds, QObject *guard, std::function<void()> fn)
{
    const Handle handle = m_next++;
    m_queue.emplace(m_now + seconds, Entry{handle, QPointer<QObject>(guard), guard != nullptr, std::move(fn)});
    return handle;
}

void ManualWebScheduler::cancel(Handle handle)
{
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->second.handle == handle) {
            m_queue.erase(it);
            return;
        }
    }
}

void ManualWebScheduler::advance(double seconds)
{
    const double end = m_now + seconds;
    // The tolerance lets in work that rounding put just past the end.
    while (!m_queue.empty() && m_queue.begin()->first <= end + 1e-12) {
        auto it = m_queue.begin();
        m_now = qMax(m_now, it->first);
        Entry entry = std::move(it->second);
        // Taken out before it runs, since the callback may itself add or cancel work; what it adds
        // that is due by the end runs in this same pass.
        m_queue.erase(it);
        if (entry.guarded && !entry.guard)
            continue;
        entry.fn();
    }
    m_now = end;
}
