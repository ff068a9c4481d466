#pragma once

#include "platform/SecretStore.h"

// Secrets in the desktop's Secret Service (gnome-keyring, KWallet) through libsecret.
// Synchronous, like the rest of the store's callers expect. Never falls back to a file.
class LibsecretStore final : public SecretStore
{
public:
    ReadResult read(const QString &service, const QString &account) override;
    Status write(const QString &service, const QString &account, const QString &value) override;
    Status remove(const QString &service, const QString &account) override;
};
