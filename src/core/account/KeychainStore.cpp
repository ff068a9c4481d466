#include "KeychainStore.h"

#include "foundation/Worker.h"
#include "foundation/LogCategories.h"

#include <QCoreApplication>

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

// One lane, so calls keep their order (a write, then a read, sees the write).
Worker &worker()
{
    static ThreadWorker *lane = [] {
        auto *w = new ThreadWorker(1);
        // A call still running as the process ends: let it finish (a write at quit is kept)
        // before the application object goes, but never wait long on a keyring that waits on a
        // person.
        qAddPostRoutine([] { waitForIdle(2000); });
        return w;
    }();
    return *lane;
}

} // namespace

namespace detail {

void enqueue(QObject *context, std::function<std::function<void()>()> job)
{
    worker().run(context, std::move(job), [](const std::function<void()> &then) {
        if (then)
            then();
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
            qCWarning(lcAccount, "KeychainStore: the keyring did not store an item of %s", qPrintable(service));
        return stored;
    }, std::move(done));
}

void removeAsync(const QString &service, const QString &account, QObject *context, std::function<void(bool)> done)
{
    perform<bool>(context, [service, account] {
        const bool removed = remove(service, account);
        if (!removed)
            qCWarning(lcAccount, "KeychainStore: the keyring did not remove an item of %s", qPrintable(service));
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
    return worker().drain(ms);
}

} // namespace KeychainStore
