#pragma once

// The accounts: who they are, their passwords as kept, their profile rows made with them, bans,
// and which addresses are an administrator's.

#include <QByteArray>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class Clock;
class Journal;

// A password as it is kept: its salt and the key derived from it.
struct Password
{
    QByteArray salt;
    QByteArray hash;
};

class Accounts
{
public:
    // `admins` are the administrators' addresses, in lower case.
    Accounts(const Clock &clock, const Journal &journal, QStringList admins)
        : m_clock(clock), m_journal(journal), m_admins(std::move(admins))
    {}

    static QByteArray hashPassword(const QString &password, const QByteArray &salt);
    static QHttpServerResponse banned();

    std::optional<QString> userByEmail(const QString &email, bool *confirmed = nullptr) const;
    // Only the Google stand-in makes an account without a password. The account and its profile
    // row are made together or not at all; empty when they were not.
    QString createUser(const QString &email, const std::optional<Password> &password, bool confirmed) const;
    // The account's password as kept; empty when it has none (or there is no such account).
    Password keptPassword(const QString &userID) const;
    bool hasPassword(const QString &userID) const;
    bool isBanned(const QString &userID) const;
    bool hasVerifiedFactor(const QString &userID) const;
    // The account as the authentication interface describes it.
    QJsonObject userObject(const QString &userID) const;

    bool isAdmin(const QString &email) const { return m_admins.contains(email.toLower()); }
    const QStringList &admins() const { return m_admins; }

private:
    const Clock &m_clock;
    const Journal &m_journal;
    const QStringList m_admins;
};
