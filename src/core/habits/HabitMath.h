#pragma once

#include "Habit.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// Calendar rules shared by habits, statistics and screen time.
namespace HabitMath {

// "%04d-%02d-%02d" of the date in the local calendar.
QString key(const QDate &date);
QString key(const QDateTime &date);

// The start of the Monday on or before the date.
QDateTime weekStart(const QDateTime &date);

bool isScheduled(const Habit &habit, const QDate &date);

} // namespace HabitMath
