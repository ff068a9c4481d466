#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>

// Monotonic time and one-shot delays (web component timing, request time-outs, retries), so
// that tests step time instead of waiting for it.
class WebScheduler
{
public:
    using Handle = quint64;

    virtual ~WebScheduler() = default;
    // Monotonic seconds.
    virtual double now() const = 0;
    // Runs `fn` once after `seconds`, unless `guard` is gone by then or the handle is cancelled.
    virtual Handle after(double seconds, QObject *guard, std::function<void()> fn) = 0;
    virtual void cancel(Handle handle) = 0;

    // Process-wide, backed by the event loop; never null.
    static WebScheduler *system();
};

class EventLoopWebScheduler final : public WebScheduler
{
public:
    EventLoopWebScheduler();
    ~EventLoopWebScheduler() override;
    double now() const override;
    Handle after(double seconds, QObject *guard, std::function<void()> fn) override;
    void cancel(Handle handle) override;

private:
    QElapsedTimer m_elapsed;
    Handle m_next = 1;
    QHash<Handle, class QTimer *> m_timers;
};

// Time that moves only when a test says so; due work runs in time order.
class ManualWebScheduler final : public WebScheduler
{
public:
    double now() const override { return m_now; }
    Handle after(double seconds, QObject *guard, std::function<void()> fn) override;
    void cancel(Handle handle) override;
    void advance(double seconds);
    int pendingCount() const { return int(m_queue.size()); }
    // When the earliest pending work is due, in this scheduler's time.
    std::optional<double> nextDue() const
    {
        return m_queue.empty() ? std::nullopt : std::optional<double>(m_queue.begin()->first);
    }

private:
    struct Entry
    {
        Handle handle;
        QPointer<QObject> guard;
        bool guarded;
        std::function<void()> fn;
    };
    double m_now = 1000.0;
    Handle m_next = 1;
    std::multimap<double, Entry> m_queue;
};
