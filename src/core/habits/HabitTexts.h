#pragma once

#include "Habit.h"
#include "HabitStore.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

// The texts and small choices the habit views show, worked out from a habit and the switches.
namespace HabitTexts {

// The text with Unicode space separators and tabs (not line breaks) removed from both ends.
QString trimmedSpaces(const QString &text);

// The line under the tracker's title.
QString summaryLine(bool hasActiveHabits, const HabitStore::WeeklyRates &rates);

// Ticked by the store, never by hand: a non-manual habit while auto-tracking is on.
bool isAutomatic(const Habit &habit, bool autoTracking);
// The today card steps an amount for a hand-ticked habit with a goal above 0.
bool usesAmountPill(const Habit &habit, bool autoTracking);
// The status line of an automatic habit; empty for a manual one. `socialMinutes` is today's.
QString autoStatus(const Habit &habit, bool done, std::optional<double> socialMinutes);
// " pages", or nothing when the habit has no unit.
QString unitSuffix(const Habit &habit);

// "Mon" ... "Sun" for 1 ... 7; empty for any other number.
QString weekdayName(int day);
QString goalText(const Habit &habit, bool autoTracking);
QString scheduleText(const Habit &habit);
// "5-day streak", "2-wk streak", or "No streak yet".
QString streakText(int current, bool weekly);

// "THIS WEEK", or the first and last day of the shown week ("NOV 24 – NOV 30").
QString weekTitle(int weekOffset, const QDate &first, const QDate &last, const QLocale &locale = QLocale());
// The locale's abbreviated date without weekday ("Dec 8, 2026" in US English).
QString abbreviatedDate(const QDate &date, const QLocale &locale = QLocale());
// The full weekday, the full month and the day ("Monday, December 14" in US English).
QString weekdayMonthDay(const QDate &date, const QLocale &locale = QLocale());

} // namespace HabitTexts
