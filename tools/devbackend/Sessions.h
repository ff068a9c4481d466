#pragma once

// Sessions and their tokens: the signed access token and who it names, the refresh tokens that
// renew it (a used one coming back ends the session), the exchange of a Google sign-in's code
// for a session, and sign-out.

#include <QByteArray>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QString>

#include <optional>

class Accounts;
class Clock;
class Journal;

class Sessions
{
public:
    // Who a request's access token names.
    struct Caller
    {
        QString userID;
        QString sessionID;
        QString aal;
        QString email;
        qint64 signedInAt = 0; // when the session began
    };

    Sessions(const Clock &clock, const Accounts &accounts, const Journal &journal, QByteArray jwtSecret, qint64 accessSeconds)
        : m_clock(clock), m_accounts(accounts), m_journal(journal), m_jwtSecret(std::move(jwtSecret)), m_accessSeconds(accessSeconds)
    {}

    // `expired` (when given) tells a well-signed token that ran out from every other refusal.
    std::optional<Caller> caller(const QHttpServerRequest &r, bool *expired = nullptr) const;
    // A new access and refresh token for the session.
    QJsonObject issue(const QString &userID, const QString &sessionID, const QString &aal) const;
    // A sign-in: a new session and its tokens.
    QJsonObject newSession(const QString &userID) const;

    // /auth/v1/token other than a password's: a refresh, or a Google sign-in's code.
    QHttpServerResponse token(const QHttpServerRequest &r) const;
    QHttpServerResponse logout(const QHttpServerRequest &r) const;
    QHttpServerResponse getUser(const QHttpServerRequest &r) const;

private:
    QString sign(const QJsonObject &claims) const;

    const Clock &m_clock;
    const Accounts &m_accounts;
    const Journal &m_journal;
    const QByteArray m_jwtSecret;
    const qint64 m_accessSeconds;
};
