#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QThreadPool;

// Where blocking work goes (a keyring call, a folder scan, a script, a child process), so the
// thread that shows windows never waits on it. A result comes back on the thread of the object
// that asked (its `context`), through that thread's event loop, and is dropped when the context
// is gone by then.
//
// `ThreadWorker` runs jobs on threads of its own; with one lane it is an ordered queue (each
// job starts after the one before ends, in the order given). `InlineWorker` runs each job at
// once on the calling thread: a test hands one in and has the results without waiting.
class Worker
{
public:
    virtual ~Worker() = default;

    // The lane the application installed for short work whose order does not matter (reading a
    // folder), for what the views make through their registrations; services are handed their
    // lanes instead. With none installed (a test), a lane of the process nobody waits for.
    static Worker &background();
    static void setBackground(Worker *lane);

    // Runs `job` as given; nothing is handed back.
    virtual void post(std::function<void()> job) = 0;

    // Blocks until no job is queued or running, or `ms` passed (-1: no bound); true when idle.
    // For the end of the process and for tests, never for a shown window.
    virtual bool drain(int ms = -1) = 0;

    // Drops the jobs not started yet.
    virtual void discardPending() = 0;

    // How long the end of the process waits for the jobs of this worker.
    virtual int exitBoundMs() const { return 0; }

    // What `finish` does with the jobs not started yet.
    enum class Pending {
        Drop, // nobody needs them any more
        Run,  // they still land (a write asked for at quit)
    };
    // For the end of an owner of work: waits up to the worker's exit bound for its jobs. A job
    // still running after that is logged under `owner` and left to end on its own, the jobs
    // behind it are dropped, the caller goes on, and the worker's own end waits no second time.
    // True when nothing was left.
    bool finish(const char *owner, Pending pending = Pending::Drop);

    // Waits for the jobs, running this thread's event loop meanwhile, until none is queued or
    // running and every result of `run` or `sendBack` so far was handed over or dropped (results
    // that start more work included), or `ms` passed; true when settled. For tests that look at
    // what the results changed.
    bool settle(int ms = 5000);

    // From inside a job: runs `step` on the thread of `context` while `context` lives, as a
    // result of `run` is handed over (and counted by `settle` the same way).
    void sendBack(QObject *context, std::function<void()> step)
    {
        handBack(handsBackDirectly(), inFlightTicket(), QPointer<QObject>(context),
                 QPointer<QThread>(context ? context->thread() : nullptr), std::move(step));
    }

    // Runs `work` here, then `done(result)` (or `done()` for work that gives nothing) on the
    // thread of `context`, while `context` lives.
    template <class Work, class Done> void run(QObject *context, Work work, Done done)
    {
        using Result = std::invoke_result_t<Work &>;
        QPointer<QObject> guard(context);
        QPointer<QThread> home(context ? context->thread() : nullptr);
        const bool direct = handsBackDirectly();
        const std::shared_ptr<void> ticket = inFlightTicket();
        post([direct, ticket, guard, home, work = std::move(work), done = std::move(done)]() mutable {
            if constexpr (std::is_void_v<Result>) {
                work();
                handBack(direct, ticket, guard, home, [done = std::move(done)]() mutable { done(); });
            } else {
                auto result = std::make_shared<Result>(work());
                handBack(direct, ticket, guard, home, [done = std::move(done), result]() mutable { done(std::move(*result)); });
            }
        });
    }

protected:
    virtual bool handsBackDirectly() const { return false; }
    // The bound ran out once: the end of this worker waits for nothing more.
    virtual void giveUp() {}

private:
    // Calls `step` on `home` while `guard` lives; called on the thread that ran the job. Static,
    // so a job still running after its worker gave up waiting touches nothing of the worker.
    static void handBack(bool direct, const std::shared_ptr<void> &ticket, const QPointer<QObject> &guard,
                         const QPointer<QThread> &home, std::function<void()> step);
    // Counts one result of `run` until its last holder (the job, its hand-back) is gone, whether
    // it ran, was handed over, dropped or discarded.
    std::shared_ptr<void> inFlightTicket();

    std::shared_ptr<std::atomic<int>> m_inFlight = std::make_shared<std::atomic<int>>(0);
};

class ThreadWorker final : public Worker
{
public:
    // `lanes` jobs run side by side; 1 keeps the order jobs were given in. Destroying the worker
    // waits up to `exitWaitMs` for the jobs given, so a write asked for at quit lands, but a job
    // that hangs never holds up the end of the process.
    static constexpr int kDefaultExitWaitMs = 5000;
    explicit ThreadWorker(int lanes = 1, int exitWaitMs = kDefaultExitWaitMs);
    ~ThreadWorker() override;

    void post(std::function<void()> job) override;
    bool drain(int ms = -1) override;
    void discardPending() override;
    int exitBoundMs() const override { return m_exitWaitMs; }

protected:
    void giveUp() override { m_gaveUp = true; }

private:
    QThreadPool *m_pool;
    int m_exitWaitMs;
    std::atomic<bool> m_gaveUp = false;
};

class InlineWorker final : public Worker
{
public:
    enum class Delivery {
        Queued, // through the context's event loop, as a thread worker hands back
        Direct, // at once, before `run` returns
    };

    explicit InlineWorker(Delivery delivery = Delivery::Queued) : m_delivery(delivery) {}

    void post(std::function<void()> job) override { job(); }
    bool drain(int = -1) override { return true; }
    void discardPending() override {}

protected:
    bool handsBackDirectly() const override { return m_delivery == Delivery::Direct; }

private:
    Delivery m_delivery;
};
