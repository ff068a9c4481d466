#include "AssistantTurn.h"

#include "foundation/DayKey.h"
#include "foundation/Graphemes.h"
#include "foundation/Rounding.h"
#include "habits/HabitMath.h"

#include <QLocale>
#include <algorithm>

namespace AssistantTurn {

namespace {
constexpr int kMessageLimit = 1000;
constexpr int kHistoryLimit = 12;
constexpr int kStepLimit = 12;
constexpr int kAssignmentLimit = 10;
constexpr int kHabitLimit = 12;
constexpr int kReminderLimit = 12;
constexpr int kEventLimit = 15;
constexpr int kStreakLimit = 365;

template <typename T> QList<T> firstOf(const QList<T> &list, int n)
{
    return list.mid(0, std::min<qsizetype>(n, list.size()));
}

qint64 tableValue(const FocusStats::Table &table, const QDate &day)
{
    return table.value(DayKey::key(day), 0);
}

double daySum(const QList<double> &hourly)
{
    double sum = 0;
    for (double s : hourly)
        sum += s;
    return sum;
}
} // namespace

QString messageText(const QString &text)
{
    return Graphemes::left(text.trimmed(), kMessageLimit);
}

QStringList historyLines(const QList<HistoryEntry> &messages)
{
    QStringList lines;
    const qsizetype from = std::max<qsizetype>(0, messages.size() - kHistoryLimit);
    for (qsizetype i = from; i < messages.size(); ++i)
        lines.append((messages[i].isStudent ? QStringLiteral("Student: ") : QStringLiteral("Sarvel: ")) + messages[i].text);
    return lines;
}

QList<Habit> habitsToTick(const AssistantDay &day)
{
    QList<Habit> out;
    for (const auto &h : day.habits) {
        if (!h.scheduledToday || h.doneToday)
            continue;
        // Habits that tick themselves are left to do so.
        if (day.habitAutoTracking && h.habit.autoTrack.kind != Habit::AutoTrack::Manual)
            continue;
        out.append(h.habit);
        if (out.size() == kHabitLimit)
            break;
    }
    return out;
}

AssistantTurnLists lists(const AssistantDay &day)
{
    return {firstOf(day.steps, kStepLimit), firstOf(day.assignments, kAssignmentLimit), habitsToTick(day),
            firstOf(day.openReminders, kReminderLimit)};
}

AITaskFormatter::AssistantAbilities abilities(const AssistantDay &day, const AssistantTurnLists &lists, bool mayAddCalendarEvents)
{
    AITaskFormatter::AssistantAbilities a;
    a.canAddEvents = mayAddCalendarEvents && day.calendarConnected;
    a.canAddReminders = day.hasReminderAccess;
    a.canEditReminders = day.hasReminderAccess && !lists.reminders.isEmpty();
    a.canControlMusic = day.musicPlayerTrack;
    a.canPause = day.isTimerActive;
    a.canResume = !day.isTimerActive && day.isGoalDefined && day.timerSecondsRemaining < day.timerTotalSeconds;
    return a;
}

QString duration(double seconds)
{
    const std::int64_t minutes = roundHalfAwayFromZero(seconds / 60.0);
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("m");
    return QString::number(minutes / 60) + QStringLiteral("h ") + QString::number(minutes % 60) + QStringLiteral("m");
}

QString dateText(const QDateTime &date)
{
    return QLocale().toString(date.toLocalTime(), QStringLiteral("ddd MMM d, h:mm AP"));
}

QStringList statsLines(const AssistantDay &day)
{
    const QDateTime now = day.now;
    const QDate today = now.toLocalTime().date();

    // The week so far: Monday through today.
    QList<QDate> week;
    const QDate monday = HabitMath::weekStart(now).date();
    for (int i = 0; i < 7; ++i) {
        const QDate d = monday.addDays(i);
        if (d.isValid() && d <= today)
            week.append(d);
    }

    int streak = 0;
    QDate d = tableValue(day.focusSecondsByDay, today) > 0 ? today : today.addDays(-1);
    while (d.isValid() && tableValue(day.focusSecondsByDay, d) > 0 && streak < kStreakLimit) {
        ++streak;
        d = d.addDays(-1);
    }

    double weekFocus = 0;
    qint64 weekSessions = 0;
    for (const QDate &w : week) {
        weekFocus += double(tableValue(day.focusSecondsByDay, w));
        weekSessions += tableValue(day.sessionsByDay, w);
    }

    QStringList lines;
    lines.append(QStringLiteral("Focus time: today %1 in %2 sessions; this week %3 in %4 sessions; focus streak %5 days.")
                     .arg(duration(double(tableValue(day.focusSecondsByDay, today))))
                     .arg(tableValue(day.sessionsByDay, today))
                     .arg(duration(weekFocus))
                     .arg(weekSessions)
                     .arg(streak));

    const auto todayUsage = day.screenDays.constFind(DayKey::key(today));
    if (todayUsage != day.screenDays.constEnd()) {
        const double total = daySum(todayUsage->hourly);
        if (total > 0) {
            static const QList<std::pair<QString, QString>> categories{{QStringLiteral("social"), QStringLiteral("Social Media")},
                                                                       {QStringLiteral("entertainment"),
                                                                        QStringLiteral("Entertainment")},
                                                                       {QStringLiteral("productivity"),
                                                                        QStringLiteral("Productivity")},
                                                                       {QStringLiteral("development"),
                                                                        QStringLiteral("Development")},
                                                                       {QStringLiteral("web"), QStringLiteral("Other Websites")},
                                                                       {QStringLiteral("other"), QStringLiteral("Other")}};
            QStringList parts;
            for (const auto &[raw, label] : categories) {
                const double s = todayUsage->categories.value(raw, 0.0);
                if (s >= 60)
                    parts.append(label + QLatin1Char(' ') + duration(s));
            }
            lines.append(QStringLiteral("Screen time on this computer today: ") + duration(total) +
                         (parts.isEmpty() ? QStringLiteral(".")
                                          : QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QStringLiteral(").")));
        }
    }

    double weekScreen = 0;
    for (const QDate &w : week) {
        const auto it = day.screenDays.constFind(DayKey::key(w));
        if (it != day.screenDays.constEnd())
            weekScreen += daySum(it->hourly);
    }
    if (weekScreen > 0)
        lines.append(QStringLiteral("Screen time this week: ") + duration(weekScreen) + QStringLiteral("."));
    return lines;
}

QString context(const AssistantDay &day, const AssistantTurnLists &lists)
{
    const QDateTime now = day.now;
    QStringList lines;
    lines.append(QStringLiteral("Now: ") + dateText(now));

    if (day.isTimerActive) {
        const qint64 left = day.timerSecondsRemaining < 60 ? 1 : day.timerSecondsRemaining / 60;
        lines.append(QStringLiteral("In a focus session now: \"") + day.focusGoal + QStringLiteral("\", ") +
                     QString::number(left) + QStringLiteral(" minutes left."));
    } else {
        lines.append(QStringLiteral("Not in a focus session."));
    }

    QStringList todays;
    for (const auto &h : day.habits) {
        if (!h.scheduledToday)
            continue;
        todays.append(h.habit.name + (h.doneToday ? QStringLiteral(" (done, streak ") : QStringLiteral(" (not done, streak ")) +
                      QString::number(h.streak) + QStringLiteral(" days)"));
        if (todays.size() == kHabitLimit)
            break;
    }
    if (!todays.isEmpty())
        lines.append(QStringLiteral("Today's habits: ") + todays.join(QStringLiteral(", ")));

    if (!lists.habits.isEmpty()) {
        lines.append(QStringLiteral("Habits you can tick off:"));
        for (qsizetype i = 0; i < lists.habits.size(); ++i)
            lines.append(QStringLiteral("%1. %2").arg(i + 1).arg(lists.habits[i].name));
    }

    lines.append(statsLines(day));

    QList<CanvasAssignment> upcoming;
    for (const auto &a : day.assignments) {
        if (a.dueDate && *a.dueDate > now)
            upcoming.append(a);
    }
    std::stable_sort(upcoming.begin(), upcoming.end(),
                     [](const CanvasAssignment &x, const CanvasAssignment &y) { return *x.dueDate < *y.dueDate; });
    upcoming = firstOf(upcoming, kAssignmentLimit);
    auto assignmentText = [](const CanvasAssignment &a) {
        QString s = a.title;
        if (!a.courseName.isEmpty())
            s += QStringLiteral(" (") + a.courseName + QStringLiteral(")");
        if (a.dueDate)
            s += QStringLiteral(", due ") + dateText(*a.dueDate);
        return s;
    };
    if (!upcoming.isEmpty()) {
        lines.append(QStringLiteral("Upcoming Canvas assignments:"));
        for (const auto &a : upcoming)
            lines.append(QStringLiteral("- ") + assignmentText(a));
    }

    if (!lists.steps.isEmpty()) {
        lines.append(QStringLiteral("Focus steps:"));
        for (qsizetype i = 0; i < lists.steps.size(); ++i)
            lines.append(QStringLiteral("%1. %2%3")
                             .arg(i + 1)
                             .arg(lists.steps[i].text, lists.steps[i].isDone ? QStringLiteral(" (done)") : QString()));
    }

    if (!lists.assignments.isEmpty()) {
        lines.append(QStringLiteral("Canvas assignments, not done yet:"));
        for (qsizetype i = 0; i < lists.assignments.size(); ++i)
            lines.append(QStringLiteral("%1. ").arg(i + 1) + assignmentText(lists.assignments[i]));
    }

    if (!lists.reminders.isEmpty()) {
        lines.append(QStringLiteral("Open reminders:"));
        for (qsizetype i = 0; i < lists.reminders.size(); ++i) {
            const auto &r = lists.reminders[i];
            lines.append(QStringLiteral("%1. ").arg(i + 1) + r.title +
                         (r.due ? QStringLiteral(", due ") + dateText(*r.due) : QString()));
        }
    }

    if (day.calendarConnected) {
        if (day.upcomingEvents.isEmpty()) {
            lines.append(QStringLiteral("Calendar: nothing in the next 7 days."));
        } else {
            lines.append(QStringLiteral("Calendar, next 7 days:"));
            for (const auto &e : firstOf(day.upcomingEvents, kEventLimit))
                lines.append(QStringLiteral("- ") + e.title + QStringLiteral(", ") +
                             (e.isAllDay ? QStringLiteral("all day ") : QString()) + dateText(e.start));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<QDateTime> localTime(const QJsonValue &value, const QDateTime &now)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().left(16);
    QDateTime t = QLocale::c().toDateTime(text, QStringLiteral("yyyy-MM-dd'T'HH:mm"));
    if (!t.isValid() || text.size() != 16)
        return std::nullopt;
    t.setTimeSpec(Qt::LocalTime);
    if (!t.isValid())
        return std::nullopt;
    const qint64 from = now.toSecsSinceEpoch() - 3600;
    const qint64 until = now.toSecsSinceEpoch() + 31622400;
    const qint64 at = t.toSecsSinceEpoch();
    if (at <= from || at >= until)
        return std::nullopt;
    return t;
}

} // namespace AssistantTurn
