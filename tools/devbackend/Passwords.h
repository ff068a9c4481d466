#pragma once

// Signing in with a password and changing it: hashed beside the serving thread, an unknown
// address costing what a known one does, with the lock-out, and a new password asking for the
// e-mailed reauthentication code or a fresh sign-in.

#include <QByteArray>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>

class Accounts;
class Clock;
class Codes;
class HashingQueue;
class Journal;
class Lockout;
class Sessions;

class Passwords
{
public:
    // How long after a sign-in a password may change without an e-mailed reauthentication code.
    static constexpr qint64 kFreshSignIn = 600;

    Passwords(const Clock &clock, const Accounts &accounts, const Sessions &sessions, const Journal &journal, Codes &codes,
              Lockout &lockout, HashingQueue &hashing);

    // Both are answered once the password is hashed.
    void signIn(const QHttpServerRequest &r, QHttpServerResponder &&responder);
    void change(const QHttpServerRequest &r, QHttpServerResponder &&responder);
    // Asks for the code a password change needs.
    QHttpServerResponse reauthenticate(const QHttpServerRequest &r);

private:
    const Clock &m_clock;
    const Accounts &m_accounts;
    const Sessions &m_sessions;
    const Journal &m_journal;
    Codes &m_codes;
    Lockout &m_lockout;
    HashingQueue &m_hashing;
    // What an address without a password is hashed with.
    const QByteArray m_dummySalt;
};
