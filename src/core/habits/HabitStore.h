#pragma once

#include "Habit.h"

#include <QDateTime>
#include <QList>
#include <QObject>

// The one habit store.
class HabitStore : public QObject
{
    Q_OBJECT
public:
    explicit HabitStore(QObject *parent = nullptr);

    static HabitStore *shared();
    static void setShared(HabitStore *instance);

    QList<Habit> habits() const { return m_habits; }
    QList<Habit> activeHabits() const;

    // Whether the habit counts as done on the date.
    bool isDone(const Habit &habit, const QDateTime &date) const;

    // Ticks today for the habits that finished sessions track.
    void recordFocusSession(int minutes);

signals:
    void habitsChanged();

protected:
    QList<Habit> m_habits;
};
