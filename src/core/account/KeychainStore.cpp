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

void remove(const QString &service, const QString &account)
{
    SecretStore::shared()->remove(service, account);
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
        qAddPostRoutine([] { pool->waitForDone(2000); });
        return p;
    }();
    return pool;
}

// Runs `work` on the worker and hands its result to `done` on the GUI thread, unless
// `context` has gone meanwhile (checked there, on the GUI thread).
template <class R>
void offThread(QObject *context, std::function<R()> work, std::function<void(const R &)> done)
{
    QPointer<QObject> guard(context);
    worker()->start([guard, work = std::move(work), done = std::move(done)] {
        const R result = work();
        QObject *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(app, [guard, done, result] {
            if (guard && done)
                done(result);
        }, Qt::QueuedConnection);
    });
}

} // namespace

void readAsync(const QString &service, const QString &account, QObject *context,
               std::function<void(const SecretStore::ReadResult &)> done)
{
    SecretStore *store = SecretStore::shared();
    offThread<SecretStore::ReadResult>(context, [store, service, account] { return store->read(service, account); },
                                       std::move(done));
}

void setAsync(const QString &value, const QString &service, const QString &account, QObject *context,
              std::function<void(bool)> done)
{
    SecretStore *store = SecretStore::shared();
    offThread<bool>(context,
                    [store, value, service, account] { return store->write(service, account, value) == SecretStore::Status::Ok; },
                    std::move(done));
}

void removeAsync(const QString &service, const QString &account, QObject *context, std::function<void()> done)
{
    SecretStore *store = SecretStore::shared();
    offThread<bool>(context, [store, service, account] {
        store->remove(service, account);
        return true;
    }, [done = std::move(done)](const bool &) {
        if (done)
            done();
    });
}

} // namespace KeychainStore
