#include "SessionVault.h"

#include "AccountService.h"
#include "KeychainStore.h"
#include "foundation/LogCategories.h"

#include <QStringList>
#include <memory>

const QString SessionVault::kService = QStringLiteral("com.sarvel.SarvelMeboApp.session");
const QString SessionVault::kAccessToken = QStringLiteral("accessToken");
const QString SessionVault::kRefreshToken = QStringLiteral("refreshToken");
const QString SessionVault::kLastUser = QStringLiteral("lastUser");

SessionVault::SessionVault(KeychainStore *keychain, QObject *parent) : QObject(parent), m_keychain(keychain)
{
    Q_ASSERT(keychain);
}

SessionVault::Token SessionVault::fromCache(const QString &name) const
{
    if (!m_cache.contains(name))
        return {TokenRead::Unavailable, {}};
    const auto v = m_cache.value(name);
    return v ? Token{TokenRead::Token, *v} : Token{TokenRead::None, {}};
}

std::optional<QString> SessionVault::cached(const QString &name) const
{
    const Token t = fromCache(name);
    if (t.state != TokenRead::Token)
        return std::nullopt;
    return t.value;
}

void SessionVault::readTokens(std::function<void(Token, Token)> done)
{
    QStringList missing;
    for (const QString &name : {kAccessToken, kRefreshToken})
        if (!m_cache.contains(name))
            missing.append(name);
    if (missing.isEmpty()) {
        done(fromCache(kAccessToken), fromCache(kRefreshToken));
        return;
    }
    auto remaining = std::make_shared<qsizetype>(missing.size());
    for (const QString &name : std::as_const(missing)) {
        m_keychain->readAsync(kService, name, this, [this, name, remaining, done](const SecretStore::ReadResult &r) {
            // A token stored while the read ran is newer than what the keyring gave.
            if (!m_cache.contains(name)) {
                if (r.status == SecretStore::Status::Ok)
                    m_cache.insert(name, r.value);
                else if (r.status == SecretStore::Status::NotFound)
                    m_cache.insert(name, std::nullopt);
                // A locked or missing keyring says nothing about the session: nothing is cached.
            }
            if (--*remaining == 0)
                done(fromCache(kAccessToken), fromCache(kRefreshToken));
        });
    }
}

void SessionVault::afterTokensRead(std::function<void()> then)
{
    readTokens([then](Token, Token) { then(); });
}

void SessionVault::readLastUser(std::function<void(std::optional<LastUser>)> done)
{
    m_keychain->readAsync(kService, kLastUser, this, [done](const SecretStore::ReadResult &r) {
        done(r.status == SecretStore::Status::Ok ? parseLastUser(r.value) : std::nullopt);
    });
}

void SessionVault::storeAccessToken(const QString &token)
{
    m_cache.insert(kAccessToken, token);
    m_keychain->setAsync(token, kService, kAccessToken, this, [](bool stored) {
        if (!stored)
            qCWarning(lcAccount, "AuthManager: the keyring did not keep the access token; the session lasts until quit");
    });
}

void SessionVault::storeRefreshToken(const std::optional<QString> &token)
{
    m_cache.insert(kRefreshToken, token);
    if (token) {
        m_keychain->setAsync(*token, kService, kRefreshToken, this, [](bool stored) {
            if (!stored)
                qCWarning(lcAccount, "AuthManager: the keyring did not keep the refresh token; the session lasts until quit");
        });
    } else {
        m_keychain->removeAsync(kService, kRefreshToken, this, [](bool removed) {
            if (!removed)
                qCWarning(lcAccount, "AuthManager: the keyring kept an old refresh token");
        });
    }
}

void SessionVault::storeLastUser(const AuthUser &user, const std::optional<QString> &factorID)
{
    m_keychain->setAsync(user.id + QLatin1Char('\n') + user.email + QLatin1Char('\n') + factorID.value_or(QString()), kService,
                         kLastUser, this, [](bool stored) {
                             if (!stored)
                                 qCWarning(lcAccount,
                                           "AuthManager: the keyring did not keep the last user; the next launch waits for the backend");
                         });
}

void SessionVault::drop(std::function<void(bool removed)> then)
{
    m_cache.insert(kAccessToken, std::nullopt);
    m_cache.insert(kRefreshToken, std::nullopt);
    auto allRemoved = std::make_shared<bool>(true);
    for (const QString &item : {kAccessToken, kRefreshToken, kLastUser}) {
        const bool last = item == kLastUser;
        m_keychain->removeAsync(kService, item, this, [allRemoved, last, then](bool removed) {
            *allRemoved = *allRemoved && removed;
            if (!last)
                return;
            if (!*allRemoved)
                qCWarning(lcAccount, "AuthManager: the keyring kept part of the stored session");
            if (then)
                then(*allRemoved);
        });
    }
}

std::optional<SessionVault::LastUser> SessionVault::parseLastUser(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('\n'));
    if (parts.size() != 3 || parts[0].isEmpty())
        return std::nullopt;
    AuthUser u{parts[0], parts[1], std::nullopt};
    const std::optional<QString> factor = parts[2].isEmpty() ? std::nullopt : std::optional<QString>(parts[2]);
    return std::make_pair(u, factor);
}
