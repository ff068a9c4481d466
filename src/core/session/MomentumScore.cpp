/*
 * Averages up to three shares, today's focus time, focus steps done and scheduled habits done,
 * into a percentage, which is then worded as a label. A share with nothing to measure is left out
 * instead of counting as zero. The habit count is kept with its day key for reuse.
 */
#include "MomentumScore.h"

#include "foundation/DayKey.h"
#include "habits/HabitMath.h"
#include "habits/HabitStore.h"

#include <algorithm>
#include <cmath>

std::optional<int> MomentumScore::score(qint64 focusSecondsToday, const QList<MeboMilestone> &steps) const
{
    QList<double> parts;
    if (focusSecondsToday > 0)
        parts.append(std::min(1.0, double(focusSecondsToday) / 3600.0));
    if (!steps.isEmpty()) {
        const auto done = std::count_if(steps.begin(), steps.end(), [](const MeboMilestone &m) { return m.isDone; });
        parts.append(double(done) / double(steps.size()));
    }
    const HabitPart &habits = habitPart();
    if (habits.scheduled > 0)
        parts.append(double(habits.done) / double(habits.scheduled));
    if (parts.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (double p : parts)
        sum += p;
    // Half an hour of focus (0.5), 1 of 4 steps (0.25) and 2 of 2 habits (1.0) give 1.75 / 3, so
    // 58.
    return int(std::round(sum / parts.size() * 100.0));
}

const MomentumScore::HabitPart &MomentumScore::habitPart() const
{
    const QDateTime now = m_clock->now();
    const QString day = DayKey::key(now);
    // A new day key forces a recount, since both the schedule and the done marks depend on the
    // date.
    if (m_habitPart && m_habitPart->day == day)
        return *m_habitPart;
    HabitPart part;
    part.day = day;
    for (const Habit &h : m_habits->activeHabits()) {
        if (!HabitMath::isScheduled(h, now.toLocalTime().date()))
            continue;
        ++part.scheduled;
        if (m_habits->isDone(h, now))
            ++part.done;
    }
    m_habitPart = part;
    return *m_habitPart;
}

QString MomentumScore::label(std::optional<int> score)
{
    if (!score)
        return QStringLiteral("No activity yet");
    if (*score >= 80)
        return QStringLiteral("%1% Strong").arg(*score);
    if (*score >= 50)
        return QStringLiteral("%1% Building").arg(*score);
    if (*score >= 1)
        return QStringLiteral("%1% Getting started").arg(*score);
    // Reached when parts exist but round to 0, such as three steps with none done.
    return QStringLiteral("0% Not started");
}
