#include "AIKeyStore.h"

#include "account/CurrentAccount.h"
#include "account/KeychainStore.h"
#include "foundation/LogCategories.h"

QString AIKeyStore::service()
{
    return QStringLiteral("com.sarvel.SarvelMeboApp.ai-v2");
}

QString AIKeyStore::account() const
{
    return QStringLiteral("llm.apiKey") + m_account->suffix();
}

void AIKeyStore::read(std::function<void(std::optional<QString>)> done) const
{
    const QString service = AIKeyStore::service();
    const QString account = this->account();
    m_keychain->perform<std::optional<QString>>(
        m_owner, [keychain = m_keychain, service, account] { return keychain->get(service, account); }, std::move(done));
}

void AIKeyStore::store(const QString &key, std::function<void(bool)> done) const
{
    const QString service = AIKeyStore::service();
    const QString account = this->account();
    m_keychain->perform<bool>(
        m_owner, [keychain = m_keychain, key, service, account] { return keychain->set(key, service, account); }, std::move(done));
}

void AIKeyStore::remove(std::function<void(bool)> done) const
{
    const QString service = AIKeyStore::service();
    const QString account = this->account();
    m_keychain->perform<bool>(
        m_owner, [keychain = m_keychain, service, account] { return keychain->remove(service, account); },
        [done = std::move(done)](bool removed) {
            if (!removed)
                qCWarning(lcAI, "AITaskFormatter: the keyring did not remove the key");
            if (done)
                done(removed);
        });
}

void AIKeyStore::readForAccount(bool signedIn, std::function<void(std::optional<QString>)> done) const
{
    const QString service = AIKeyStore::service();
    const QString account = this->account();
    const QString unscoped = QStringLiteral("llm.apiKey");
    m_keychain->perform<std::optional<QString>>(
        m_owner,
        [keychain = m_keychain, service, account, unscoped, signedIn] {
            if (signedIn && account != unscoped) {
                const auto own = keychain->read(service, account);
                const bool ownIsEmpty = own.status == SecretStore::Status::NotFound ||
                    (own.status == SecretStore::Status::Ok && own.value.isEmpty());
                // Only a missing item is filled: one that merely could not be read is left alone.
                if (ownIsEmpty) {
                    const auto legacy = keychain->read(service, unscoped);
                    if (legacy.status == SecretStore::Status::Ok && !legacy.value.isEmpty()) {
                        if (!keychain->set(legacy.value, service, account))
                            qCWarning(lcAI, "AITaskFormatter: the keyring did not take the key over to this account");
                        else if (!keychain->remove(service, unscoped))
                            qCWarning(lcAI, "AITaskFormatter: the keyring kept the key from before accounts");
                    }
                }
            }
            return keychain->get(service, account);
        },
        std::move(done));
}
