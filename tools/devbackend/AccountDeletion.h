#pragma once

// The account-deletion function: all of the caller's account goes, or none of it.

#include <QHttpServerRequest>
#include <QHttpServerResponse>

class Accounts;
class Journal;
class Sessions;

class AccountDeletion
{
public:
    AccountDeletion(const Accounts &accounts, const Sessions &sessions, const Journal &journal)
        : m_accounts(accounts), m_sessions(sessions), m_journal(journal)
    {}

    QHttpServerResponse route(const QHttpServerRequest &r) const;

private:
    const Accounts &m_accounts;
    const Sessions &m_sessions;
    const Journal &m_journal;
};
