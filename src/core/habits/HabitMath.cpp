#include "HabitMath.h"

namespace HabitMath {

QString key(const QDate &date)
{
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QString key(const QDateTime &date)
{
    return key(date.toLocalTime().date());
}

QDateTime weekStart(const QDateTime &date)
{
    const QDate day = date.toLocalTime().date();
    // Qt numbers Monday 1 ... Sunday 7.
    return day.addDays(-(day.dayOfWeek() - 1)).startOfDay();
}

bool isScheduled(const Habit &habit, const QDate &date)
{
    switch (habit.schedule.kind) {
    case Habit::Schedule::Daily:
    case Habit::Schedule::TimesPerWeek:
        return true;
    case Habit::Schedule::Weekdays:
        return habit.schedule.days.contains(date.dayOfWeek());
    }
    return false;
}

} // namespace HabitMath
