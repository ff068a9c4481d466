#pragma once

#include <QString>
#include <optional>

// The account whose data is in use on this computer: the one signed in, or none. The app holds
// one, which the activation sets and every service that keeps per-account keys or files reads.
class CurrentAccount
{
public:
    CurrentAccount() = default;
    CurrentAccount(const CurrentAccount &) = delete;
    CurrentAccount &operator=(const CurrentAccount &) = delete;

    std::optional<QString> userID() const { return m_userID; }
    void setUserID(const std::optional<QString> &id) { m_userID = id; }

    // "-" and the filtered identifier of userID(); empty when there is none.
    QString suffix() const;

private:
    std::optional<QString> m_userID;
};
