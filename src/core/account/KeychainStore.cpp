#include "KeychainStore.h"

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

} // namespace KeychainStore
