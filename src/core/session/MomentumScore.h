#pragma once

#include "foundation/Clock.h"
#include "session/SessionRecords.h"

#include <optional>

class HabitStore;

// Today's momentum: focus time against an hour, the share of steps done and the share of
// today's habits done, each counted only when it has something to count.
class MomentumScore
{
public:
    MomentumScore(Clock *clock, const HabitStore *habits) : m_clock(clock), m_habits(habits) {}

    // None when nothing has happened today.
    std::optional<int> score(qint64 focusSecondsToday, const QList<MeboMilestone> &steps) const;
    static QString label(std::optional<int> score);
    // The habits changed: walk them again when next asked.
    void forgetHabits() { m_habitPart.reset(); }

private:
    // The habit part for one day: a walk over every habit, done again only when the habits or
    // the day change.
    struct HabitPart
    {
        QString day;
        int scheduled = 0;
        int done = 0;
    };
    const HabitPart &habitPart() const;

    Clock *m_clock;
    const HabitStore *m_habits;
    mutable std::optional<HabitPart> m_habitPart;
};
