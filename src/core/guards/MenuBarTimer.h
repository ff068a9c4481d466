#pragma once

#include <QString>

// What the tray item and its panel show for the session as it stands.
namespace MenuBarTimer {

struct Snapshot
{
    bool isTimerActive = false;
    bool isGoalDefined = false;
    qint64 secondsRemaining = 0;
    qint64 totalSeconds = 0;
    QString goal;
};

// A running session, or a paused one with time already used.
bool hasSession(const Snapshot &s);

struct Label
{
    bool open = false; // the padlock's shackle raised (a paused session)
    QString time; // empty: the padlock alone
    bool operator==(const Label &) const = default;
};
Label label(const Snapshot &s);

// The tray item's tooltip, which carries the time where the tray host shows no label.
QString tooltip(const Snapshot &s);

QString goalText(const Snapshot &s); // the goal, or "Focus session"
double progress(const Snapshot &s); // elapsed share of the total, 0 to 1
QString status(const Snapshot &s); // "The Shield is on." / "Paused. The Shield is off."
QString primaryButton(const Snapshot &s); // "Pause" / "Resume"

} // namespace MenuBarTimer
