#pragma once

// Authenticator-app second factors: enrolment with its secret and QR code, challenges, and the
// 6-digit codes that verify one and raise the session to the second level.

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QString>

class Clock;
class Journal;
class Lockout;
class Sessions;

class Factors
{
public:
    Factors(const Clock &clock, const Sessions &sessions, const Journal &journal, Lockout &lockout)
        : m_clock(clock), m_sessions(sessions), m_journal(journal), m_lockout(lockout)
    {}

    QHttpServerResponse enrol(const QHttpServerRequest &r);
    // /auth/v1/factors/`rest`: a factor's removal, challenge or verification.
    QHttpServerResponse factor(const QHttpServerRequest &r, const QString &rest);

private:
    const Clock &m_clock;
    const Sessions &m_sessions;
    const Journal &m_journal;
    Lockout &m_lockout;
};
