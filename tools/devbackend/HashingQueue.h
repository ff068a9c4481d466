#pragma once

// Password hashing, shared fairly between connections. Each connection's requests wait in a line
// of their own, and the hashing threads take one request from each line in turn, so a flood of
// sign-ins on other connections delays a student's by one turn of the lines and never shuts it
// out.
//
// On loopback every program has the same address, and one program may open thousands of
// connections, so turns between connections alone would still put a student behind every one of
// them. Requests come in two kinds: those that can succeed (a password sign-in of an account that
// was confirmed and has a password, a password change in a live session) and those that cannot
// (a sign-in of an address with no such account, a sign-up). The first kind is hashed before the
// second: only the holder of a mailbox can confirm an account, and each address has a few
// sign-ins in flight at most, so a flood of the second kind never holds up a right password.
//
// A connection may have a few requests in flight; past that, and when every place in its kind's
// lines is taken by connections that hold no more than this one, the newcomer is told 429 at
// once. Of the kind that cannot succeed, no more wait than the threads hash in half the
// application's time-out, so whatever is taken is answered in time and the rest is told at once.
// When the places run out, the longest line gives up its newest request to a connection that has
// fewer.
//
// Work waiting for a connection that has closed is dropped before it starts: nobody hears its
// answer, and no guess is made with it.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QThreadPool>

#include <array>
#include <functional>
#include <memory>

class HashingQueue
{
public:
    // Requests of one connection waiting or being hashed at once.
    static constexpr int kPerConnection = 4;
    // Requests of one kind waiting in all lines together.
    static constexpr int kMaxWaiting = 512;
    // The longest wait for a request that cannot succeed: half the application's 20-second time-out.
    static constexpr double kMaxWaitMs = 10000;

    enum class Kind { CanSucceed, CannotSucceed };

    using Work = std::function<QList<QByteArray>()>;
    using Then = std::function<QHttpServerResponse(const QList<QByteArray> &)>;
    using Forgo = std::function<void()>;

    explicit HashingQueue(int threads) { m_pool.setMaxThreadCount(qMax(1, threads)); }
    ~HashingQueue() { m_pool.waitForDone(); }

    // Runs `work` on a hashing thread when its turn comes, then `then` with its result back on
    // this thread; the answer goes out if the connection is still open. Once started, `then` runs
    // whether or not the client still waits, so what the request changes or counts does not
    // depend on that. `forgo` runs instead when the request is dropped before it started (its
    // connection closed, or its place went to another connection's). False (and answered 429)
    // when there is no place for it.
    bool add(QHttpServerResponder &&responder, Kind kind, Work work, Then then, Forgo forgo = {})
    {
        QTcpSocket *socket = responder.socket();
        const quintptr key = quintptr(socket);
        Lines &lines = m_kinds[size_t(kind)];
        const int mine = m_inFlight.value(key);
        const bool full = lines.waiting >= kMaxWaiting ||
            (kind == Kind::CannotSucceed && (waiting() + 1) * m_hashMs / m_pool.maxThreadCount() > kMaxWaitMs);
        if (mine >= kPerConnection || (full && !shedFor(lines, lines.byConnection.value(key).size()))) {
            overCapacity(responder);
            return false;
        }
        watch(socket, key);
        QList<Job> &line = lines.byConnection[key];
        line.append(Job{QPointer<QTcpSocket>(socket), std::make_shared<QHttpServerResponder>(std::move(responder)),
                        std::move(work), std::move(then), std::move(forgo)});
        if (line.size() == 1)
            lines.turns.append(key);
        ++m_inFlight[key];
        ++lines.waiting;
        dispatch();
        return true;
    }

    int waiting() const { return m_kinds[0].waiting + m_kinds[1].waiting; }

private:
    struct Job
    {
        QPointer<QTcpSocket> socket;
        std::shared_ptr<QHttpServerResponder> held;
        Work work;
        Then then;
        Forgo forgo;
    };

    // One kind's requests: per connection, its waiting ones, oldest first; the connections with
    // waiting requests, in the order their lines are served; and how many wait in all.
    struct Lines
    {
        QHash<quintptr, QList<Job>> byConnection;
        QList<quintptr> turns;
        int waiting = 0;
    };

    static void overCapacity(QHttpServerResponder &responder)
    {
        QHttpServerResponse(QJsonObject{{"error_code", "over_request_rate_limit"},
                                        {"msg", "Too many requests at once. Try again shortly."},
                                        {"code", 429}},
                            QHttpServerResponder::StatusCode::TooManyRequests)
            .write(std::move(responder));
    }

    // Drops the work a connection still has waiting once it closes.
    void watch(QTcpSocket *socket, quintptr key)
    {
        if (socket->property("hashingWatched").toBool())
            return;
        socket->setProperty("hashingWatched", true);
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, [this, key] { dropWaiting(key); });
    }

    void dropWaiting(quintptr key)
    {
        for (Lines &lines : m_kinds) {
            const QList<Job> jobs = lines.byConnection.take(key);
            lines.turns.removeAll(key);
            lines.waiting -= int(jobs.size());
            finished(key, int(jobs.size()));
            for (const Job &job : jobs)
                if (job.forgo)
                    job.forgo();
        }
    }

    // Makes a place for a connection whose line holds `mine` requests, by the newest request of
    // the longest line when that line is longer than the newcomer's would be.
    bool shedFor(Lines &lines, qsizetype mine)
    {
        quintptr longest = 0;
        qsizetype length = 0;
        for (auto it = lines.byConnection.cbegin(); it != lines.byConnection.cend(); ++it) {
            if (it->size() > length) {
                longest = it.key();
                length = it->size();
            }
        }
        if (length <= mine + 1)
            return false;
        QList<Job> &line = lines.byConnection[longest];
        Job job = line.takeLast();
        if (line.isEmpty()) {
            lines.turns.removeAll(longest);
            lines.byConnection.remove(longest);
        }
        --lines.waiting;
        finished(longest, 1);
        if (job.forgo)
            job.forgo();
        if (job.socket && job.socket->state() == QAbstractSocket::ConnectedState)
            overCapacity(*job.held);
        return true;
    }

    void finished(quintptr key, int count)
    {
        const int left = m_inFlight.value(key) - count;
        if (left > 0)
            m_inFlight.insert(key, left);
        else
            m_inFlight.remove(key);
    }

    // Starts waiting work while a hashing thread is free: what can succeed first, and of each
    // kind one request from each line in turn.
    void dispatch()
    {
        while (m_running < m_pool.maxThreadCount()) {
            Lines *lines = nullptr;
            for (Lines &l : m_kinds)
                if (!lines && !l.turns.isEmpty())
                    lines = &l;
            if (!lines)
                return;
            const quintptr key = lines->turns.takeFirst();
            QList<Job> &line = lines->byConnection[key];
            Job job = line.takeFirst();
            --lines->waiting;
            if (line.isEmpty())
                lines->byConnection.remove(key);
            else
                lines->turns.append(key);
            if (!job.socket || job.socket->state() != QAbstractSocket::ConnectedState) {
                finished(key, 1);
                if (job.forgo)
                    job.forgo();
                continue;
            }
            ++m_running;
            m_pool.start([this, key, job = std::move(job)]() mutable {
                QElapsedTimer took;
                took.start();
                QList<QByteArray> result = job.work();
                const qint64 ms = took.elapsed();
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [this, key, ms, job = std::move(job), result = std::move(result)] {
                        --m_running;
                        // What one request takes lately, this machine's load included.
                        m_hashMs = m_hashMs == 0 ? double(ms) : 0.8 * m_hashMs + 0.2 * double(ms);
                        finished(key, 1);
                        const QHttpServerResponse response = job.then(result);
                        if (job.socket && job.socket->state() == QAbstractSocket::ConnectedState)
                            response.write(std::move(*job.held));
                        dispatch();
                    },
                    Qt::QueuedConnection);
            });
        }
    }

    QThreadPool m_pool;
    int m_running = 0;
    double m_hashMs = 0;
    std::array<Lines, 2> m_kinds;
    // Per connection: its requests waiting or being hashed, of both kinds.
    QHash<quintptr, int> m_inFlight;
};
