#pragma once

// What the flows did, as the admin overview reads it: the events (sign-ups, confirmations,
// sign-ins, two-factor activations, feedback and changes to an account's data) and each account's
// sign-ins and session refreshes per quarter hour.

#include <QString>

class Clock;

class Journal
{
public:
    // Activity is counted per quarter hour, the UTC second it starts: every zone's offset is a
    // whole number of quarter hours, so each one lies in a single calendar day of any zone.
    static constexpr qint64 kSlotSeconds = 15 * 60;
    static constexpr const char *kActivityTable =
        "create table if not exists activity(user_id text, slot integer, refreshes integer default 0,"
        " sign_ins integer default 0, primary key(user_id, slot))";

    explicit Journal(const Clock &clock) : m_clock(clock) {}

    void recordEvent(const QString &kind, const QString &userID, const QString &detail = QString()) const;
    // A change to an account's data; the account's address is kept, since the account may go.
    void recordChange(const QString &userID, const QString &action, const QString &table) const;
    // One sign-in (or one session refresh) of `userID` in the current quarter hour.
    void countActivity(const QString &userID, bool signIn) const;

private:
    const Clock &m_clock;
};
