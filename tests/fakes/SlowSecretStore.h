#pragma once

#include "FakeSecretStore.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <atomic>

// A keyring whose every call waits until the test opens it, as a locked keyring waits on its
// unlock prompt. It counts the calls made on the GUI thread, which must be none.
class SlowSecretStore final : public SecretStore
{
public:
    ReadResult read(const QString &service, const QString &account) override
    {
        enter();
        QMutexLocker lock(&m_mutex);
        return inner.read(service, account);
    }
    Status write(const QString &service, const QString &account, const QString &value) override
    {
        enter();
        QMutexLocker lock(&m_mutex);
        return inner.write(service, account, value);
    }
    Status remove(const QString &service, const QString &account) override
    {
        enter();
        QMutexLocker lock(&m_mutex);
        return inner.remove(service, account);
    }

    // Opens the keyring: waiting calls and later ones go through.
    void release() { m_open.release(); }
    // Locks it again; call only while no call is running.
    void close() { m_open.acquire(); }

    FakeSecretStore inner; // read it once the calls have ended
    std::atomic<int> waiting{0};
    std::atomic<int> onGuiThread{0};
    std::atomic<QThread *> readerThread{nullptr};

private:
    void enter()
    {
        readerThread = QThread::currentThread();
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
            // Counted, not held: a test that finds one fails instead of hanging.
            ++onGuiThread;
            return;
        }
        ++waiting;
        m_open.acquire();
        m_open.release();
    }
    QSemaphore m_open{0};
    QMutex m_mutex;
};
