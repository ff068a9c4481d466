#include "SecretStore.h"

namespace {
class UnavailableSecretStore final : public SecretStore
{
public:
    ReadResult read(const QString &, const QString &) override { return {Status::Unavailable, {}}; }
    Status write(const QString &, const QString &, const QString &) override { return Status::Unavailable; }
    Status remove(const QString &, const QString &) override { return Status::Unavailable; }
};
SecretStore *g_store = nullptr;
}

SecretStore *SecretStore::shared()
{
    static UnavailableSecretStore unavailable;
    return g_store ? g_store : &unavailable;
}

void SecretStore::setShared(SecretStore *store)
{
    g_store = store;
}
