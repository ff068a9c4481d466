#pragma once

#include "platform/SecretStore.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Worker;

// Every secret of the system: one text item per service and account in the secret store it is
// given. No secret goes to preferences or files, and none is kept in memory here.
//
// The Secret Service can wait on a person (a locked keyring's unlock prompt), so the GUI thread
// never calls it: every call goes to one worker that runs calls one at a time in the order they
// were made, whoever made them (a removal asked before a write lands before it). Results come
// back on the GUI thread, and are dropped when the `context` given is gone. The application
// makes one and hands it to every service that keeps a secret.
class KeychainStore
{
public:
    // `lane` runs the calls, one at a time, and outlives this store; its exit bound is how long
    // the end waits for them.
    KeychainStore(SecretStore *store, Worker &lane);
    // Waits up to the lane's exit bound (2 s) for the calls given (a write at quit is kept), never
    // long on a keyring that waits on a person.
    ~KeychainStore();
    KeychainStore(const KeychainStore &) = delete;
    KeychainStore &operator=(const KeychainStore &) = delete;

    // --- The calls themselves. They block, so they run inside `perform` (on the worker) only.

    // The secret, or nothing when there is none or it cannot be read.
    std::optional<QString> get(const QString &service, const QString &account) const;

    // Tells "no such item" apart from "the keyring is unavailable or locked".
    SecretStore::ReadResult read(const QString &service, const QString &account) const;

    // Stores the text, replacing any earlier value; true when stored. A failed write keeps the
    // earlier value.
    bool set(const QString &value, const QString &service, const QString &account) const;

    // True when the item is gone (also when there was none); false when the keyring refused.
    bool remove(const QString &service, const QString &account) const;

    // --- The worker.

    // Runs `job` on the worker; the step it gives back runs on the GUI thread while `context` lives.
    void enqueue(QObject *context, std::function<std::function<void()>()> job);

    // Runs `work` (which may make several calls above, seen by no other call in between) on the
    // worker, and hands its result to `done` on the GUI thread.
    template <class R, class Work> void perform(QObject *context, Work work, std::function<void(R)> done)
    {
        enqueue(context, [work = std::move(work), done = std::move(done)]() mutable -> std::function<void()> {
            R result = work();
            return [done, result = std::move(result)]() mutable {
                if (done)
                    done(std::move(result));
            };
        });
    }

    void readAsync(const QString &service, const QString &account, QObject *context,
                   std::function<void(const SecretStore::ReadResult &)> done);
    // A refused write is logged here; `done` learns whether the text was stored.
    void setAsync(const QString &value, const QString &service, const QString &account, QObject *context,
                  std::function<void(bool stored)> done = {});
    // A refused removal is logged here; `done` learns whether the item is gone.
    void removeAsync(const QString &service, const QString &account, QObject *context, std::function<void(bool removed)> done = {});
    // Calls `done` once every call made before this one has finished.
    void afterPending(QObject *context, std::function<void()> done);

    // Blocks until the worker is idle or `ms` passed; true when idle. For the end of the process,
    // a rest and tests that are about to take their keyring away, never for a shown window.
    bool waitForIdle(int ms);

private:
    SecretStore *m_store;
    // One lane, so calls keep their order (a write, then a read, sees the write): the
    // application's keyring lane.
    Worker *m_lane;
};
