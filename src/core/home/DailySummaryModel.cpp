#include "DailySummaryModel.h"

#include "coursework/CanvasAPIManager.h"
#include "foundation/DateText.h"
#include "foundation/DayKey.h"
#include "habits/HabitMath.h"
#include "habits/HabitStore.h"
#include "home/MidnightTimer.h"
#include "session/MeboAppStateManager.h"

#include <algorithm>

QList<QDateTime> DailySummaryModel::window(const QDateTime &now)
{
    const QDate today = now.date();
    QList<QDateTime> days;
    for (int offset = -13; offset <= 1; ++offset) {
        const QDate d = today.addDays(offset);
        if (d.isValid())
            days.append(d.startOfDay());
    }
    return days;
}

int DailySummaryModel::minutes(const FocusStats &stats, const QDateTime &day)
{
    return int(stats.focusSecondsByDay.value(DayKey::key(day), 0) / 60);
}

QString DailySummaryModel::sessionsCaption(qint64 sessions)
{
    return sessions == 1 ? QStringLiteral("session") : QStringLiteral("sessions");
}

QString DailySummaryModel::habitsValue(int done, int scheduled)
{
    if (scheduled == 0)
        return QStringLiteral("\u2013");
    return QString::number(done) + QLatin1Char('/') + QString::number(scheduled);
}

QString DailySummaryModel::noteFor(int minutes, int best, bool isToday, bool *isBest)
{
    if (isBest)
        *isBest = false;
    if (minutes == 0)
        return isToday ? QStringLiteral("Nothing focused yet today.") : QStringLiteral("No focus time this day.");
    if (minutes == best) {
        if (isBest)
            *isBest = true;
        return QStringLiteral("Your best day in the last two weeks.");
    }
    return QString::number(best - minutes) + QStringLiteral(" min under your best day.");
}

QList<CanvasAssignment> DailySummaryModel::dueOn(const QList<CanvasAssignment> &assignments, const QDateTime &dayStart)
{
    const QDateTime next = dayStart.date().addDays(1).startOfDay();
    QList<CanvasAssignment> due;
    for (const CanvasAssignment &a : assignments) {
        if (a.dueDate && *a.dueDate >= dayStart && *a.dueDate < next)
            due.append(a);
    }
    return due;
}

QString DailySummaryModel::tomorrowLineFor(const QList<CanvasAssignment> &due)
{
    if (due.isEmpty())
        return QStringLiteral("Nothing due tomorrow. A good day to get ahead.");
    if (due.size() == 1)
        return due.first().title;
    return due.first().title + QStringLiteral(" and ") + QString::number(due.size() - 1) + QStringLiteral(" more");
}

QList<Habit> DailySummaryModel::scheduledOn(const QList<Habit> &habits, const QDateTime &dayStart)
{
    const QDateTime next = dayStart.date().addDays(1).startOfDay();
    QList<Habit> out;
    for (const Habit &h : habits) {
        if (HabitMath::isScheduled(h, dayStart.date()) && h.createdAt <= next)
            out.append(h);
    }
    return out;
}

DailySummaryModel::DailySummaryModel(MeboAppStateManager *state, HabitStore *habits, CanvasAPIManager *canvas, Clock *clock,
                                     QObject *parent)
    : QObject(parent), m_state(state), m_habits(habits), m_canvas(canvas), m_clock(clock), m_midnight(new MidnightTimer(clock, this))
{
    if (m_state)
        connect(m_state, &MeboAppStateManager::statsChanged, this, &DailySummaryModel::changed);
    if (m_habits) {
        connect(m_habits, &HabitStore::habitsChanged, this, &DailySummaryModel::changed);
        connect(m_habits, &HabitStore::featuresChanged, this, &DailySummaryModel::changed);
    }
    // The window and the titles move on at midnight; a selected day keeps its date.
    connect(m_midnight, &MidnightTimer::passed, this, &DailySummaryModel::changed);
    m_midnight->start();
}

DailySummaryModel::~DailySummaryModel() = default;

QDateTime DailySummaryModel::displayedDay() const
{
    return m_selected.value_or(m_clock->now().date().startOfDay());
}

DailySummaryModel::Figures DailySummaryModel::figures(const QDateTime &day) const
{
    Figures f;
    const QList<QDateTime> days = window(m_clock->now());
    f.index = std::max<int>(0, int(days.indexOf(day)));
    const FocusStats stats = m_state ? m_state->stats() : FocusStats();
    f.minutes = minutes(stats, day);
    const QString key = DayKey::key(day);
    f.sessions = stats.sessionsByDay.value(key, 0);
    f.blocked = stats.distractionsByDay.value(key, 0);
    if (m_habits) {
        const QList<Habit> scheduled = scheduledOn(m_habits->activeHabits(), day);
        f.scheduledHabits = int(scheduled.size());
        f.doneHabits = int(
            std::count_if(scheduled.begin(), scheduled.end(), [&](const Habit &h) { return m_habits->isDone(h, day); }));
    }
    for (const QDateTime &d : days)
        f.best = std::max(f.best, minutes(stats, d));
    return f;
}

QString DailySummaryModel::title() const
{
    const QDate d = displayedDay().date(), today = m_clock->now().date();
    if (d == today)
        return QStringLiteral("Today");
    if (d == today.addDays(-1))
        return QStringLiteral("Yesterday");
    if (d == today.addDays(1))
        return QStringLiteral("Tomorrow");
    return DateText::skeleton(displayedDay(), QStringLiteral("EEEE"));
}

QString DailySummaryModel::dateLine() const
{
    return DateText::skeleton(displayedDay(), QStringLiteral("EEEMMMd"));
}

QString DailySummaryModel::dayKey() const
{
    return DayKey::key(displayedDay());
}

bool DailySummaryModel::isTomorrow() const
{
    return displayedDay().date() == m_clock->now().date().addDays(1);
}

bool DailySummaryModel::canGoBack() const
{
    return figures(displayedDay()).index > 0;
}

bool DailySummaryModel::canGoForward() const
{
    return figures(displayedDay()).index < window(m_clock->now()).size() - 1;
}

QVariantList DailySummaryModel::stats() const
{
    const Figures f = figures(displayedDay());
    auto stat = [](const QString &value, const QString &caption) {
        return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("caption"), caption}};
    };
    return {
        stat(QString::number(f.minutes), QStringLiteral("min focused")),
        stat(QString::number(f.sessions), sessionsCaption(f.sessions)),
        stat(QString::number(f.blocked), QStringLiteral("blocked")),
        stat(habitsValue(f.doneHabits, f.scheduledHabits), QStringLiteral("habits")),
    };
}

QString DailySummaryModel::note() const
{
    const Figures f = figures(displayedDay());
    return noteFor(f.minutes, f.best, displayedDay().date() == m_clock->now().date());
}

bool DailySummaryModel::noteIsBest() const
{
    const Figures f = figures(displayedDay());
    bool best = false;
    noteFor(f.minutes, f.best, displayedDay().date() == m_clock->now().date(), &best);
    return best;
}

QVariantList DailySummaryModel::tomorrowStats() const
{
    const QDateTime day = displayedDay();
    const qsizetype due = m_canvas ? dueOn(m_canvas->assignments(), day).size() : 0;
    const int habits = figures(day).scheduledHabits;
    return {
        QVariantMap{{QStringLiteral("value"), QString::number(due)},
                    {QStringLiteral("caption"), due == 1 ? QStringLiteral("assignment due") : QStringLiteral("assignments due")}},
        QVariantMap{{QStringLiteral("value"), QString::number(habits)},
                    {QStringLiteral("caption"), habits == 1 ? QStringLiteral("habit planned") : QStringLiteral("habits planned")}},
    };
}

QString DailySummaryModel::tomorrowLine() const
{
    return tomorrowLineFor(m_canvas ? dueOn(m_canvas->assignments(), displayedDay()) : QList<CanvasAssignment>());
}

bool DailySummaryModel::tomorrowLineHasItems() const
{
    return m_canvas && !dueOn(m_canvas->assignments(), displayedDay()).isEmpty();
}

void DailySummaryModel::shown()
{
    m_selected = m_clock->now().date().startOfDay();
    emit changed();
}

void DailySummaryModel::move(int step)
{
    const QList<QDateTime> days = window(m_clock->now());
    const qsizetype i = days.indexOf(displayedDay());
    if (i < 0)
        return;
    const qsizetype j = i + step;
    if (j < 0 || j >= days.size())
        return;
    m_selected = days.at(j);
    emit changed();
}
