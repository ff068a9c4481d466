#pragma once

#include "platform/SecretStore.h"

#include <QHash>
#include <QPair>
#include <atomic>

// In-memory secrets; can be told to refuse calls as a locked keyring does.
class FakeSecretStore final : public SecretStore
{
public:
    ReadResult read(const QString &service, const QString &account) override
    {
        if (unavailable)
            return {Status::Unavailable, {}};
        const auto key = qMakePair(service, account);
        if (!items.contains(key))
            return {Status::NotFound, {}};
        return {Status::Ok, items.value(key)};
    }
    Status write(const QString &service, const QString &account, const QString &value) override
    {
        if (unavailable || refuseWrites)
            return Status::Unavailable;
        items.insert(qMakePair(service, account), value);
        return Status::Ok;
    }
    Status remove(const QString &service, const QString &account) override
    {
        if (unavailable)
            return Status::Unavailable;
        return items.remove(qMakePair(service, account)) ? Status::Ok : Status::NotFound;
    }

    QHash<QPair<QString, QString>, QString> items;
    bool unavailable = false;
    bool refuseWrites = false;
};

// Hands every call to the store it points at, so a test can swap the keyring under a service
// (a locked one, then a working one) as a person unlocking it would.
class RoutedSecretStore final : public SecretStore
{
public:
    explicit RoutedSecretStore(SecretStore *to) : target(to) {}
    ReadResult read(const QString &service, const QString &account) override { return target.load()->read(service, account); }
    Status write(const QString &service, const QString &account, const QString &value) override
    {
        return target.load()->write(service, account, value);
    }
    Status remove(const QString &service, const QString &account) override { return target.load()->remove(service, account); }

    std::atomic<SecretStore *> target;
};
