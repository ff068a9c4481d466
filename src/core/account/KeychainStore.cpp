/*
 * Blocking reads, writes and removals on the secret store, and asynchronous versions that run
 * those same calls on one worker lane. An asynchronous call wraps its work and its callback into
 * one job through `perform`; `enqueue` hands that job to the lane, and the step the job returns
 * delivers the result. Reads, writes and removals share the lane, so a read queued after a write
 * sees that write.
 */
#include "KeychainStore.h"

#include "platform/Worker.h"
#include "foundation/LogCategories.h"

KeychainStore::KeychainStore(SecretStore *store, Worker &lane)
    : m_store(store),
      m_lane(&lane)
{
    Q_ASSERT(store);
}

KeychainStore::~KeychainStore()
{
    // A write asked for at quit still lands, within the lane's bound: the secret store goes next.
    m_lane->finish("KeychainStore", Worker::Pending::Run);
}

std::optional<QString> KeychainStore::get(const QString &service, const QString &account) const
{
    const auto r = m_store->read(service, account);
    // A missing item and an unavailable keyring both come out as nullopt here; a caller that must
    // tell them apart uses `read`.
    if (r.status != SecretStore::Status::Ok)
        return std::nullopt;
    return r.value;
}

SecretStore::ReadResult KeychainStore::read(const QString &service, const QString &account) const
{
    return m_store->read(service, account);
}

bool KeychainStore::set(const QString &value, const QString &service, const QString &account) const
{
    return m_store->write(service, account, value) == SecretStore::Status::Ok;
}

bool KeychainStore::remove(const QString &service, const QString &account) const
{
    // Only Unavailable counts as failure, so removing an item that was never there still reports
    // true.
    return m_store->remove(service, account) != SecretStore::Status::Unavailable;
}

void KeychainStore::enqueue(QObject *context, std::function<std::function<void()>()> job)
{
    // The job's own result is a closure, run in the second step; an empty one is skipped.
    m_lane->run(context, std::move(job), [](const std::function<void()> &then) {
        if (then)
            then();
    });
}

void KeychainStore::readAsync(const QString &service, const QString &account, QObject *context,
                              std::function<void(const SecretStore::ReadResult &)> done)
{
    perform<SecretStore::ReadResult>(
        context, [this, service, account] { return read(service, account); }, std::move(done));
}

void KeychainStore::setAsync(const QString &value, const QString &service, const QString &account, QObject *context,
                             std::function<void(bool)> done)
{
    perform<bool>(
        context,
        [this, value, service, account] {
            const bool stored = set(value, service, account);
            // Logged inside the work, so a refusal is noted even when `context` is gone and `done`
            // is dropped. The line names the service, not the account or the value.
            if (!stored)
                qCWarning(lcAccount, "KeychainStore: the keyring did not store an item of %s", qPrintable(service));
            return stored;
        },
        std::move(done));
}

void KeychainStore::removeAsync(const QString &service, const QString &account, QObject *context, std::function<void(bool)> done)
{
    perform<bool>(
        context,
        [this, service, account] {
            const bool removed = remove(service, account);
            if (!removed)
                qCWarning(lcAccount, "KeychainStore: the keyring did not remove an item of %s", qPrintable(service));
            return removed;
        },
        std::move(done));
}

void KeychainStore::afterPending(QObject *context, std::function<void()> done)
{
    // A job that does nothing takes its place behind the calls already queued, so its turn comes
    // when they have finished.
    perform<bool>(
        context, [] { return true; },
        [done = std::move(done)](bool) {
            if (done)
                done();
        });
}

bool KeychainStore::waitForIdle(int ms)
{
    return m_lane->drain(ms);
}
