#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

struct AuthUser;
class KeychainStore;

// The stored session: the access and refresh tokens and the last user, kept in the keyring,
// with a cache of the tokens the GUI thread reads. The keyring is only reached asynchronously,
// through its one ordered worker; results are dropped once the vault is gone.
class SessionVault : public QObject
{
    Q_OBJECT
public:
    static const QString kService;

    enum class TokenRead { Token, None, Unavailable };
    struct Token
    {
        TokenRead state = TokenRead::None;
        QString value;
    };
    // The last signed-in user and its authenticator factor, as the keyring keeps them.
    using LastUser = std::pair<AuthUser, std::optional<QString>>;

    explicit SessionVault(KeychainStore *keychain, QObject *parent = nullptr);

    // The cached tokens only; none when the cache holds none or the keyring could not give one.
    std::optional<QString> accessToken() const { return cached(kAccessToken); }
    std::optional<QString> refreshToken() const { return cached(kRefreshToken); }

    // Reads whichever token is not cached yet, then calls `done` with both; a token the keyring
    // could not give reads as unavailable.
    void readTokens(std::function<void(Token access, Token refresh)> done);
    // Runs `then` once both tokens have been asked of the keyring (at once when cached), so an
    // operation's reads of the cache see what the keyring holds.
    void afterTokensRead(std::function<void()> then);
    void readLastUser(std::function<void(std::optional<LastUser>)> done);

    // The cache changes at once; the keyring follows on its ordered worker.
    void storeAccessToken(const QString &token);
    void storeRefreshToken(const std::optional<QString> &token);
    void storeLastUser(const AuthUser &user, const std::optional<QString> &factorID);
    // Forgets both tokens; `then` runs once the keyring's items are gone (false when it refused
    // a removal).
    void drop(std::function<void(bool removed)> then = {});

    static std::optional<LastUser> parseLastUser(const QString &text);

private:
    static const QString kAccessToken;
    static const QString kRefreshToken;
    static const QString kLastUser;

    Token fromCache(const QString &name) const;
    std::optional<QString> cached(const QString &name) const;

    QHash<QString, std::optional<QString>> m_cache;
    KeychainStore *m_keychain;
};
