#pragma once

#include "Habit.h"
#include "platform/Notifier.h"

#include <QDate>
#include <QList>
#include <QString>

class HabitStore;

// The habit reminders: one notification that does not repeat for each coming day a habit with
// a reminder time is due and not yet done. The pending "habit-" requests are the only record.
namespace HabitReminders {

inline const QString kPrefix = QStringLiteral("habit-");
constexpr int kLookAheadDays = 13; // today and the 13 days after it
constexpr int kMostPerHabit = 7;

// "habit-", the habit's upper-case UUID, "-" and the day key: 53 characters.
QString identifier(const Habit &habit, const QDate &day);
// What a reminder says for a habit with this current streak.
QString body(int streak);

// The complete set a rebuild would hand to the notifier now.
QList<Notifier::Request> requests(const HabitStore &store);

// Replaces every pending "habit-" request of the store's notifier with the set built from the
// store, in one step, so the latest rebuild always wins.
void reschedule(HabitStore *store);

// Lets a reminder show as a banner with sound while the application is in front.
void installPresenter(Notifier *notifier);

} // namespace HabitReminders
