#pragma once

// Sign-ups and the e-mailed codes that confirm them or sign in: a sign-up's password waits with
// its code, and whoever proves the mailbox with that code sets it.

#include "Accounts.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QString>
#include <QVariant>

class Clock;
class Codes;
class HashingQueue;
class Journal;
class Sessions;

class SignUps
{
public:
    SignUps(const Clock &clock, const Accounts &accounts, const Sessions &sessions, const Journal &journal, Codes &codes,
            HashingQueue &hashing)
        : m_clock(clock), m_accounts(accounts), m_sessions(sessions), m_journal(journal), m_codes(codes), m_hashing(hashing)
    {}

    // Answered once the password is hashed.
    void signup(const QHttpServerRequest &r, QHttpServerResponder &&responder);
    QHttpServerResponse resend(const QHttpServerRequest &r);
    // Asks for a sign-in code.
    QHttpServerResponse otp(const QHttpServerRequest &r);
    // A sign-up's code or a sign-in code, entered.
    QHttpServerResponse verify(const QHttpServerRequest &r);

private:
    QHttpServerResponse signUp(const QString &email, const Password &password);
    void confirm(const QString &userID, const QString &email, const QVariant &codeRow);

    const Clock &m_clock;
    const Accounts &m_accounts;
    const Sessions &m_sessions;
    const Journal &m_journal;
    Codes &m_codes;
    HashingQueue &m_hashing;
};
