#pragma once

#include <QString>

// One text secret per (service, account), local to this machine and user.
class SecretStore
{
public:
    enum class Status {
        Ok,
        NotFound, // no such item
        Unavailable, // no keyring, or it is locked or refused the call
    };

    struct ReadResult
    {
        Status status = Status::NotFound;
        QString value;
    };

    virtual ~SecretStore() = default;

    virtual ReadResult read(const QString &service, const QString &account) = 0;
    // Replaces the value whole; a failed write keeps the earlier value.
    virtual Status write(const QString &service, const QString &account, const QString &value) = 0;
    virtual Status remove(const QString &service, const QString &account) = 0;
};

// A computer without a keyring: every call answers Unavailable.
class UnavailableSecretStore final : public SecretStore
{
public:
    ReadResult read(const QString &, const QString &) override { return {Status::Unavailable, {}}; }
    Status write(const QString &, const QString &, const QString &) override { return Status::Unavailable; }
    Status remove(const QString &, const QString &) override { return Status::Unavailable; }
};
