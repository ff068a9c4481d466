#pragma once

// The 6-digit codes and their mail: made, spaced, mailed to the outbox (outbox.jsonl in the data
// folder, and the log, as this backend sends no mail) and taken, five wrong guesses ending one.
//
// Mails are spaced, asking is not: a request for a code is always taken, and its mail goes at
// once or, when the address had its share of mails within the code interval, as soon as the
// interval allows. So another program asking for codes to the student's address spaces the
// mails that reach it, and never stops the student's own code from coming within a minute.
//
// Codes are bounded all the same, as each one takes a few guesses: a sign-in, reauthentication
// or Google code is one per address and kind, mailed again while it is good rather than
// replaced, so asking again never ends the code a student holds; an address is sent a few
// sign-up codes at once and then one an interval, and a sign-up has its code (and may be
// guessed at) only once it was mailed.

#include "Accounts.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class Clock;

class Codes
{
public:
    static constexpr int kMaxCodeTries = 5;
    // How long a mailed code stays good.
    static constexpr qint64 kCodeLifetime = 600;
    // Sign-up codes an address may be sent within a code's lifetime before they go a code
    // interval apart.
    static constexpr int kSignUpCodeBurst = 5;

    // One sign-up of an address not yet confirmed: the password it chose, under its own name.
    struct SignUp
    {
        QString id;
        Password password;
    };

    enum class Mailing {
        Sent, // the mail went now
        InMailbox, // the good code went less than an interval ago; it goes again when the interval ends
        Later, // a new code goes when the interval ends
    };

    // Mails to the outbox in `dataDir`; `codeInterval` seconds apart (none when 0).
    Codes(const Clock &clock, const Accounts &accounts, QString dataDir, qint64 codeInterval)
        : m_clock(clock), m_accounts(accounts), m_dataDir(std::move(dataDir)), m_codeInterval(codeInterval)
    {}

    // Asks for a code of `type` (any kind but a sign-up's) for `email`.
    Mailing askForCode(const QString &email, const QString &type);
    // Asks for a code of the sign-up `signUp` of `email`.
    Mailing askForSignUpCode(const QString &email, const SignUp &signUp);

    // Takes a live code of one of `types` (its row in `taken`), of the sign-up `signUpID` when one
    // is named; a wrong guess counts against every live code it could have been, and the fifth
    // voids them. A sign-up that waits for its mail has no code yet.
    bool takeCode(const QString &email, const QStringList &types, const QString &code, QVariant *taken = nullptr,
                  const QString &signUpID = QString());

    // The address was confirmed: no sign-up code waits to go to it any more.
    void forgetWaitingSignUps(const QString &email);

private:
    struct PendingMail
    {
        QString email;
        QString type;
        // Of a sign-up's code: the newest sign-up asking; the others wait for a resend.
        std::optional<SignUp> signUp;
    };

    // When a code of `type` may next go to `email` (this second or later).
    qint64 nextMailAt(const QString &email, const QString &type) const;
    // The row of the code of `type` that `email` may still enter, if there is one.
    QVariant liveCode(const QString &email, const QString &type) const;
    // The code that is still good goes again; without one, a new code goes.
    void sendCode(const QString &email, const QString &type);
    // A new code voids the older ones of its kind; of a sign-up, only that sign-up's, and it
    // carries that sign-up's password.
    void makeCode(const QString &email, const QString &type, const std::optional<SignUp> &signUp = std::nullopt);
    // The mail itself: to the outbox, and to the log.
    void post(const QString &email, const QString &type, const QString &code) const;
    // One mail per address and kind waits; a newer request of the kind is served by it.
    void waitToMail(const QString &email, const QString &type, const std::optional<SignUp> &signUp, qint64 at);
    void mailAt(const QString &key, qint64 at);
    void sendWaiting(const QString &key);

    const Clock &m_clock;
    const Accounts &m_accounts;
    const QString m_dataDir;
    const qint64 m_codeInterval;
    QHash<QString, PendingMail> m_pendingMails;
    // The context of the timers that send them.
    QObject m_mailTimers;
};
