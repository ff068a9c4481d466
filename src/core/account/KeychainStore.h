#pragma once

#include "platform/SecretStore.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// Every secret of the system: one text item per service and account in the secret store.
// No secret goes to preferences or files, and none is kept in memory here.
namespace KeychainStore {

// The secret, or nothing when there is none or it cannot be read.
std::optional<QString> get(const QString &service, const QString &account);

// Tells "no such item" apart from "the keyring is unavailable or locked".
SecretStore::ReadResult read(const QString &service, const QString &account);

// Stores the text, replacing any earlier value; true when stored. A failed write keeps the
// earlier value.
bool set(const QString &value, const QString &service, const QString &account);

void remove(const QString &service, const QString &account);

// The same calls off the GUI thread: the Secret Service can wait on a person (a locked
// keyring's unlock prompt), and the window must not freeze meanwhile. Calls run one at a time
// in the order made; `done` runs on the GUI thread, and is dropped when `context` is gone.
// The synchronous calls above stay for start-up, where nothing is shown yet.
void readAsync(const QString &service, const QString &account, QObject *context,
               std::function<void(const SecretStore::ReadResult &)> done);
void setAsync(const QString &value, const QString &service, const QString &account, QObject *context,
              std::function<void(bool stored)> done);
void removeAsync(const QString &service, const QString &account, QObject *context,
                 std::function<void()> done = {});

} // namespace KeychainStore
