#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

// The student's AI key in the keyring: one item per account. Every call goes to the keyring's
// one ordered worker (a removal here and a write elsewhere keep the order they were asked in);
// answers come back on the owner's thread and are dropped when the owner is gone.
class CurrentAccount;
class KeychainStore;

class AIKeyStore
{
public:
    AIKeyStore(QObject *owner, KeychainStore &keychain, const CurrentAccount *account)
        : m_owner(owner), m_keychain(&keychain), m_account(account)
    {}

    static QString service();
    QString account() const; // "llm.apiKey" and the account suffix

    // The signed-in account's key; none when there is none or it cannot be read.
    void read(std::function<void(std::optional<QString>)> done) const;
    // True when stored; a refused write keeps the earlier key.
    void store(const QString &key, std::function<void(bool stored)> done) const;
    // True when the item is gone; a refusal is logged.
    void remove(std::function<void(bool removed)> done) const;
    // The key of the account that has just become the signed-in one. An account without a key
    // of its own first takes over the one stored before accounts existed.
    void readForAccount(bool signedIn, std::function<void(std::optional<QString>)> done) const;

    // Bumped by every key or account change; work begun under an older one is dropped.
    quint64 generation() const { return m_generation; }
    quint64 renew() { return ++m_generation; }

private:
    QPointer<QObject> m_owner;
    KeychainStore *m_keychain;
    const CurrentAccount *m_account;
    quint64 m_generation = 0;
};
