#pragma once

#include "Habit.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Calendar rules shared by habits, statistics and screen time. Everything works in the local
// calendar and time zone, read afresh on each call; day steps are whole calendar days.
namespace HabitMath {

// Whether a habit counts as done on the day that starts at the given instant.
using IsDone = std::function<bool(const QDateTime &dayStart)>;

// The start of the Monday on or before the date.
QDateTime weekStart(const QDateTime &date);

// 1 = Monday ... 7 = Sunday.
int weekdayNumber(const QDate &date);

bool isScheduled(const Habit &habit, const QDate &date);
bool isScheduled(const Habit &habit, const QDateTime &date);

// Done days from the first day through the last (day starts), schedule not consulted.
int weekCount(const QDateTime &from, const QDateTime &through, const IsDone &isDone);

// In scheduled days, or in whole weeks for a times-per-week habit. Today not yet done neither
// counts nor breaks the streak.
int currentStreak(const Habit &habit, const QDateTime &today, const IsDone &isDone);

// The longest run from the habit's first tick (or its creation) through today, same unit.
int bestStreak(const Habit &habit, const QDateTime &today, const IsDone &isDone);

// The share of due days done among the last `days` days, 0 ... 1.
double completionRate(const Habit &habit, int days, const QDateTime &today, const IsDone &isDone);

} // namespace HabitMath
