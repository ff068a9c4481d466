#pragma once

// Password hashing, shared fairly between connections. Each connection's requests wait in a line
// of their own, and the hashing threads take one request from each line in turn, so a flood of
// sign-ins on other connections delays a student's by one turn of the lines and never shuts it
// out. A connection may have a few requests in flight; past that, and when every place in the
// lines is taken by connections that hold no more than this one, the newcomer is told 503. When
// the places run out, the longest line gives up its newest request to a connection that has fewer.
//
// Work waiting for a connection that has closed is dropped before it starts: nobody hears its
// answer, and no guess is made with it.

#include <QCoreApplication>
#include <QHash>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QThreadPool>

#include <functional>
#include <memory>

class HashingQueue
{
public:
    // Requests of one connection waiting or being hashed at once.
    static constexpr int kPerConnection = 4;
    // Requests waiting in all lines together.
    static constexpr int kMaxWaiting = 512;

    using Work = std::function<QList<QByteArray>()>;
    using Then = std::function<QHttpServerResponse(const QList<QByteArray> &)>;
    using Forgo = std::function<void()>;

    explicit HashingQueue(int threads) { m_pool.setMaxThreadCount(qMax(1, threads)); }
    ~HashingQueue() { m_pool.waitForDone(); }

    // Runs `work` on a hashing thread when its turn comes, then `then` with its result back on
    // this thread; the answer goes out if the connection is still open. Once started, `then` runs
    // whether or not the client still waits, so what the request changes or counts does not
    // depend on that. `forgo` runs instead when the request is dropped before it started (its
    // connection closed, or its place went to another connection's). False (and answered 503)
    // when there is no place for it.
    bool add(QHttpServerResponder &&responder, Work work, Then then, Forgo forgo = {})
    {
        QTcpSocket *socket = responder.socket();
        const quintptr key = quintptr(socket);
        const int mine = m_inFlight.value(key);
        if (mine >= kPerConnection || (m_waiting >= kMaxWaiting && !shedFor(m_lines.value(key).size()))) {
            overCapacity(responder);
            return false;
        }
        watch(socket, key);
        m_lines[key].append(Job{QPointer<QTcpSocket>(socket), std::make_shared<QHttpServerResponder>(std::move(responder)),
                                std::move(work), std::move(then), std::move(forgo)});
        if (m_lines.value(key).size() == 1)
            m_turns.append(key);
        ++m_inFlight[key];
        ++m_waiting;
        dispatch();
        return true;
    }

    int waiting() const { return m_waiting; }

private:
    struct Job
    {
        QPointer<QTcpSocket> socket;
        std::shared_ptr<QHttpServerResponder> held;
        Work work;
        Then then;
        Forgo forgo;
    };

    static void overCapacity(QHttpServerResponder &responder)
    {
        QHttpServerResponse(QJsonObject{{"error_code", "over_request_rate_limit"},
                                        {"msg", "Too many requests at once. Try again shortly."},
                                        {"code", 503}},
                            QHttpServerResponder::StatusCode::ServiceUnavailable)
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
        const QList<Job> jobs = m_lines.take(key);
        m_turns.removeAll(key);
        m_waiting -= int(jobs.size());
        finished(key, int(jobs.size()));
        for (const Job &job : jobs)
            if (job.forgo)
                job.forgo();
    }

    // Makes a place for a connection whose line holds `mine` requests, by the newest request of
    // the longest line when that line is longer than the newcomer's would be.
    bool shedFor(qsizetype mine)
    {
        quintptr longest = 0;
        qsizetype length = 0;
        for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it) {
            if (it->size() > length) {
                longest = it.key();
                length = it->size();
            }
        }
        if (length <= mine + 1)
            return false;
        QList<Job> &line = m_lines[longest];
        Job job = line.takeLast();
        if (line.isEmpty())
            m_turns.removeAll(longest);
        --m_waiting;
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
        if (left > 0) {
            m_inFlight.insert(key, left);
            return;
        }
        m_inFlight.remove(key);
        if (m_lines.contains(key) && m_lines.value(key).isEmpty())
            m_lines.remove(key);
    }

    // Starts waiting work, one request from each line in turn, while a hashing thread is free.
    void dispatch()
    {
        while (m_running < m_pool.maxThreadCount() && !m_turns.isEmpty()) {
            const quintptr key = m_turns.takeFirst();
            QList<Job> &line = m_lines[key];
            Job job = line.takeFirst();
            --m_waiting;
            if (!line.isEmpty())
                m_turns.append(key);
            if (!job.socket || job.socket->state() != QAbstractSocket::ConnectedState) {
                finished(key, 1);
                if (job.forgo)
                    job.forgo();
                continue;
            }
            ++m_running;
            m_pool.start([this, key, job = std::move(job)]() mutable {
                QList<QByteArray> result = job.work();
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [this, key, job = std::move(job), result = std::move(result)] {
                        --m_running;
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
    int m_waiting = 0;
    // Per connection: its waiting requests, oldest first, and those waiting or being hashed.
    QHash<quintptr, QList<Job>> m_lines;
    QHash<quintptr, int> m_inFlight;
    // The connections with waiting requests, in the order their lines are served.
    QList<quintptr> m_turns;
};
