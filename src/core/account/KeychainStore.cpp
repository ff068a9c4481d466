#include "KeychainStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace KeychainStore {

std::optional<QString> get(const QString &service, const QString &account)
{
    const auto r = SecretStore::shared()->read(service, account);
    if (r.status != SecretStore::Status::Ok)
        return std::nullopt;
    return r.value;
}

SecretStore::ReadResult read(const QString &service, const QString &account)
{
    return SecretStore::shared()->read(service, account);
}

bool set(const QString &value, const QString &service, const QString &account)
{
    return SecretStore::shared()->write(service, account, value) == SecretStore::Status::Ok;
}

bool remove(const QString &service, const QString &account)
{
    return SecretStore::shared()->remove(service, account) != SecretStore::Status::Unavailable;
}

namespace {

// One worker, so calls keep their order (a write, then a read, sees the write).
QThreadPool *worker()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool();
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(5000);
        // A call still running as the process ends hands its result to the application object:
        // let it finish (a write at quit is kept) before that object goes, but never wait long
        // on a keyring that waits on a person.
        qAddPostRoutine([] { waitForIdle(2000); });
        return p;
    }();
    return pool;
}

} // namespace

namespace detail {

void enqueue(QObject *context, std::function<std::function<void()>()> job)
{
    QPointer<QObject> guard(context);
    worker()->start([guard, job = std::move(job)] {
        std::function<void()> then = job();
        QObject *app = QCoreApplication::instance();
        if (!app)
            return;
        // Checked on the GUI thread: `context` may go while the call runs.
        QMetaObject::invokeMethod(app, [guard, then = std::move(then)] {
            if (guard && then)
                then();
        }, Qt::QueuedConnection);
    });
}

} // namespace detail

void readAsync(const QString &service, const QString &account, QObject *context,
               std::function<void(const SecretStore::ReadResult &)> done)
{
    perform<SecretStore::ReadResult>(context, [service, account] { return read(service, account); }, std::move(done));
}

void setAsync(const QString &value, const QString &service, const QString &account, QObject *context,
              std::function<void(bool)> done)
{
    perform<bool>(context, [value, service, account] {
        const bool stored = set(value, service, account);
        if (!stored)
            qWarning("KeychainStore: the keyring did not store an item of %s", qPrintable(service));
        return stored;
    }, std::move(done));
}

void removeAsync(const QString &service, const QString &account, QObject *context, std::function<void(bool)> done)
{
    perform<bool>(context, [service, account] {
        const bool removed = remove(service, account);
        if (!removed)
            qWarning("KeychainStore: the keyring did not remove an item of %s", qPrintable(service));
        return removed;
    }, std::move(done));
}

void afterPending(QObject *context, std::function<void()> done)
{
    perform<bool>(context, [] { return true; }, [done = std::move(done)](bool) {
        if (done)
            done();
    });
}

bool waitForIdle(int ms)
{
    return worker()->waitForDone(ms);
}

} // namespace KeychainStore
