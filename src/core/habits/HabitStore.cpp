#include "HabitStore.h"

#include "HabitMath.h"

namespace {
HabitStore *g_shared = nullptr;
}

HabitStore::HabitStore(QObject *parent) : QObject(parent) {}

HabitStore *HabitStore::shared()
{
    if (!g_shared)
        g_shared = new HabitStore();
    return g_shared;
}

void HabitStore::setShared(HabitStore *instance)
{
    g_shared = instance;
}

QList<Habit> HabitStore::activeHabits() const
{
    QList<Habit> out;
    for (const Habit &h : m_habits) {
        if (!h.archived)
            out.append(h);
    }
    return out;
}

bool HabitStore::isDone(const Habit &habit, const QDateTime &date) const
{
    return habit.completions.contains(HabitMath::key(date));
}

void HabitStore::recordFocusSession(int)
{
}
