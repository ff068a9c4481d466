#pragma once

// A table of the row interface: it serves signed-in callers their own rows only, dates what it
// keeps by the clock, and journals what they change.

class Clock;
class Journal;
class Sessions;

class RowTable
{
public:
    RowTable(const Clock &clock, const Sessions &sessions, const Journal &journal)
        : m_clock(clock), m_sessions(sessions), m_journal(journal)
    {}

protected:
    const Clock &m_clock;
    const Sessions &m_sessions;
    const Journal &m_journal;
};
