#include "platform/Worker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <memory>

namespace {

// Emits `landed` when a result reaches it, so a test waits on the signal.
class Receiver : public QObject
{
    Q_OBJECT
signals:
    void landed();
};

} // namespace

TEST(WorkerTest, HandsTheResultBackOnTheContextsThread)
{
    ThreadWorker worker(2);
    Receiver onMain;
    QThread *workThread = nullptr;
    QThread *doneThread = nullptr;
    int value = 0;
    QSignalSpy spy(&onMain, &Receiver::landed);
    worker.run(
        &onMain,
        [&workThread] {
            workThread = QThread::currentThread();
            return 7;
        },
        [&](int v) {
            value = v;
            doneThread = QThread::currentThread();
            emit onMain.landed();
        });
    ASSERT_TRUE(spy.wait(30000));
    EXPECT_EQ(value, 7);
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(doneThread, QThread::currentThread());

    // A context that lives on another thread hears there, not on the thread that asked.
    QThread other;
    other.start();
    auto *elsewhere = new Receiver;
    elsewhere->moveToThread(&other);
    QSignalSpy otherSpy(elsewhere, &Receiver::landed);
    std::atomic<QThread *> heardOn{nullptr};
    worker.run(
        elsewhere, [] {},
        [&heardOn, elsewhere] {
            heardOn = QThread::currentThread();
            emit elsewhere->landed();
        });
    ASSERT_TRUE(otherSpy.wait(30000));
    EXPECT_EQ(heardOn.load(), &other);
    elsewhere->deleteLater(); // goes as its thread ends
    other.quit();
    other.wait();
}

TEST(WorkerTest, DropsTheResultWhenTheContextIsGone)
{
    // Gone while the work runs: the work finishes, the result is never handed to anyone.
    ThreadWorker worker;
    QObject alive;
    QSemaphore started, release;
    bool called = false;
    auto *context = new QObject;
    worker.run(
        context,
        [&] {
            started.release();
            release.acquire();
            return QStringLiteral("late");
        },
        [&called](const QString &) { called = true; });
    started.acquire();
    delete context;
    release.release();
    ASSERT_TRUE(worker.drain(5000));

    // Gone after the result was posted, before the event loop handed it over.
    auto *second = new QObject;
    worker.run(
        second, [] { return 1; }, [&called](int) { called = true; });
    ASSERT_TRUE(worker.drain(5000));
    delete second;

    // Never started: discarded while the lane was busy. It counts as settled, not as pending.
    QSemaphore busy;
    worker.post([&busy] { busy.acquire(); });
    worker.run(
        &alive, [] { return 2; }, [&called](int) { called = true; });
    worker.discardPending();
    busy.release();
    EXPECT_TRUE(worker.settle());

    // A marker sent after all of them lands, so each had its turn.
    Receiver marker;
    QSignalSpy spy(&marker, &Receiver::landed);
    worker.run(
        &marker, [] {}, [&marker] { emit marker.landed(); });
    ASSERT_TRUE(spy.wait(30000));
    EXPECT_FALSE(called);
}

TEST(WorkerTest, OneLaneRunsJobsOneAtATimeInTheOrderGiven)
{
    ThreadWorker worker(1);
    QMutex mutex;
    QList<int> ran;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    QList<int> heard;
    Receiver receiver;
    QSignalSpy spy(&receiver, &Receiver::landed);
    constexpr int kJobs = 50;
    for (int i = 0; i < kJobs; ++i) {
        worker.run(
            &receiver,
            [&, i] {
                const int now = ++running;
                mostAtOnce = qMax(mostAtOnce.load(), now);
                QThread::yieldCurrentThread();
                {
                    QMutexLocker lock(&mutex);
                    ran.append(i);
                }
                --running;
                return i;
            },
            [&](int i) {
                heard.append(i);
                if (heard.size() == kJobs)
                    emit receiver.landed();
            });
    }
    ASSERT_TRUE(spy.wait(30000));
    QList<int> expected;
    for (int i = 0; i < kJobs; ++i)
        expected.append(i);
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(mostAtOnce.load(), 1);
}

TEST(WorkerTest, WaitsAtTheEndForWorkGivenButNeverLongerThanItsBound)
{
    // A write asked for just before the end still lands.
    auto stored = std::make_shared<std::atomic<bool>>(false);
    {
        ThreadWorker worker(1, 2000);
        worker.post([] { QThread::msleep(50); });
        worker.post([stored] { *stored = true; });
    }
    EXPECT_TRUE(*stored);

    // A job that hangs (a keyring waiting on a person) holds the end up only for the bound.
    auto release = std::make_shared<QSemaphore>();
    auto finished = std::make_shared<QSemaphore>();
    QElapsedTimer clock;
    {
        ThreadWorker worker(1, 200);
        worker.post([release, finished] {
            release->acquire();
            finished->release();
        });
        clock.start();
    }
    const qint64 waited = clock.elapsed();
    EXPECT_GE(waited, 200);
    EXPECT_LT(waited, 2000);
    release->release();
    EXPECT_TRUE(finished->tryAcquire(1, 5000));
}

TEST(WorkerTest, AnOwnerThatFinishesWaitsItsBoundOnceAndNothingStartsAfter)
{
    auto release = std::make_shared<QSemaphore>();
    auto ended = std::make_shared<QSemaphore>();
    auto laterRan = std::make_shared<QSemaphore>();
    QElapsedTimer clock;
    {
        ThreadWorker lane(1, 300);
        lane.post([release, ended] {
            release->acquire();
            ended->release();
        });
        // A job behind the hung one, kept by an owner whose writes must land when they can.
        lane.post([laterRan] { laterRan->release(); });
        clock.start();
        EXPECT_FALSE(lane.finish("WorkerTest", Worker::Pending::Run));
        const qint64 finished = clock.elapsed();
        EXPECT_GE(finished, 300);
        EXPECT_LT(finished, 2300);
        clock.restart();
    }
    // The lane's own end, after its owner gave up on it, waited no second bound.
    EXPECT_LT(clock.elapsed(), 250);
    release->release();
    EXPECT_TRUE(ended->tryAcquire(1, 5000));
    EXPECT_FALSE(laterRan->tryAcquire(1, 500)) << "a job started after its owner went";
}

TEST(WorkerTest, SettlingRunsTheEventsAJobWaitsOn)
{
    // A job that hands something to this thread and waits for it (a write only this thread may
    // make) settles while this thread waits on the lane.
    ThreadWorker lane(1, 2000);
    QObject context;
    auto written = std::make_shared<QSemaphore>();
    bool wrote = false, done = false;
    lane.run(
        &context,
        [&lane, &context, &wrote, written] {
            lane.sendBack(&context, [&wrote, written] {
                wrote = true;
                written->release();
            });
            return written->tryAcquire(1, 5000);
        },
        [&done](bool landed) { done = landed; });
    ASSERT_TRUE(lane.settle(5000));
    EXPECT_TRUE(wrote);
    EXPECT_TRUE(done);
}

TEST(WorkerTest, InlineWorkerRunsAtOnceAndHandsBackAsAsked)
{
    QObject context;
    QThread *ranOn = nullptr;
    int heard = 0;

    InlineWorker direct(InlineWorker::Delivery::Direct);
    direct.run(
        &context,
        [&ranOn] {
            ranOn = QThread::currentThread();
            return 3;
        },
        [&heard](int v) { heard = v; });
    EXPECT_EQ(ranOn, QThread::currentThread());
    EXPECT_EQ(heard, 3);

    // Queued: the work ran, the result waits for the event loop, and is dropped with its context.
    InlineWorker queued;
    auto *gone = new QObject;
    bool ran = false;
    bool called = false;
    queued.run(
        gone, [&ran] { ran = true; }, [&called] { called = true; });
    queued.run(
        &context, [] { return 4; }, [&heard](int v) { heard = v; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(heard, 3);
    delete gone;
    EXPECT_TRUE(queued.settle());
    EXPECT_EQ(heard, 4);
    EXPECT_FALSE(called);
}

#include "WorkerTest.moc"
