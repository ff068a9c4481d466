#pragma once

// The admin console's function: the whole overview (accounts, their use per day, sign-in methods,
// events, the audit, feedback, the database, row security and the update site), counted afresh
// from the tables on every call, and bans. Every call proves anew that a live session of an
// administrator makes it.

#include "Sessions.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QTimeZone>

class Accounts;
class Clock;
class Journal;
class UpdateSite;

class AdminOverview
{
public:
    AdminOverview(const Clock &clock, const Accounts &accounts, const Sessions &sessions, const Journal &journal,
                  UpdateSite &updateSite)
        : m_clock(clock), m_accounts(accounts), m_sessions(sessions), m_journal(journal), m_updateSite(updateSite)
    {}

    QHttpServerResponse route(const QHttpServerRequest &r);

private:
    bool servesAsAdmin(const Sessions::Caller &c) const;
    QHttpServerResponse setBan(const QString &action, const QString &userID);
    // The overview with its days those of `zone`.
    QJsonObject overview(const QTimeZone &zone) const;

    const Clock &m_clock;
    const Accounts &m_accounts;
    const Sessions &m_sessions;
    const Journal &m_journal;
    UpdateSite &m_updateSite;
};
