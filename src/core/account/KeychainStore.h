#pragma once

#include "platform/SecretStore.h"

#include <QString>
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

} // namespace KeychainStore
