/*
 * Turns a snapshot of the session into the texts and progress figure for the tray item and its
 * panel, through pure functions that hold no state.
 */
#include "MenuBarTimer.h"

#include "CommitmentGate.h"

namespace MenuBarTimer {

bool hasSession(const Snapshot &s)
{
    return s.isTimerActive || (s.isGoalDefined && s.secondsRemaining < s.totalSeconds);
}

Label label(const Snapshot &s)
{
    if (s.isTimerActive)
        return {false, CommitmentGate::clock(s.secondsRemaining)};
    // Must stay the same test as in hasSession(), or the tray shows a time with no session behind
    // it.
    if (s.isGoalDefined && s.secondsRemaining < s.totalSeconds)
        return {true, CommitmentGate::clock(s.secondsRemaining)};
    return {false, QString()};
}

QString tooltip(const Snapshot &s)
{
    const Label l = label(s);
    if (l.time.isEmpty())
        return QStringLiteral("Sarvel");
    return QStringLiteral("Sarvel ") + l.time + (l.open ? QStringLiteral(" (paused)") : QString());
}

QString goalText(const Snapshot &s)
{
    return s.goal.isEmpty() ? QStringLiteral("Focus session") : s.goal;
}

double progress(const Snapshot &s)
{
    // A total of 0 becomes 1, so the division is defined; with 1500 total and 900 remaining the
    // result is 600 / 1500 = 0.4.
    const double total = double(std::max<qint64>(1, s.totalSeconds));
    const double elapsed = double(std::max<qint64>(0, s.totalSeconds - s.secondsRemaining));
    return std::min(1.0, elapsed / total);
}

QString status(const Snapshot &s)
{
    return s.isTimerActive ? QStringLiteral("The Shield is on.") : QStringLiteral("Paused. The Shield is off.");
}

QString primaryButton(const Snapshot &s)
{
    return s.isTimerActive ? QStringLiteral("Pause") : QStringLiteral("Resume");
}

} // namespace MenuBarTimer
