#pragma once

#include "ai/AITaskFormatter.h"
#include "calendar/CalendarRecords.h"
#include "coursework/CanvasAssignment.h"
#include "habits/Habit.h"
#include "screentime/ScreenTimeDays.h"
#include "session/SessionRecords.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// What one assistant turn reads of the student's day, taken at once when the message is sent.
// The lists are whole; the turn applies its own caps.
struct AssistantDay
{
    QDateTime now;

    // The focus session.
    bool isTimerActive = false;
    bool isGoalDefined = false;
    qint64 timerSecondsRemaining = 0;
    qint64 timerTotalSeconds = 0;
    QString focusGoal;
    QList<MeboMilestone> steps;
    FocusStats::Table focusSecondsByDay;
    FocusStats::Table sessionsByDay;

    // The active habits, in the store's order, with what the store says of today.
    struct HabitState
    {
        Habit habit;
        bool scheduledToday = false;
        bool doneToday = false;
        int streak = 0;
    };
    QList<HabitState> habits;
    bool habitAutoTracking = false;

    // Screen time by day key.
    QMap<QString, ScreenTimeDays::Day> screenDays;

    // Coursework: the upcoming assignments not checked off here, in the service's order.
    QList<CanvasAssignment> assignments;

    // Calendar and reminders.
    bool calendarConnected = false;
    QList<AppleCalendarEvent> upcomingEvents;
    bool hasReminderAccess = false;
    QList<AppleReminder> openReminders;

    // Now playing: a track is there and its player is a music player (not a browser tab).
    bool musicPlayerTrack = false;
};

// One turn's numbered lists: exactly what the context block numbers and the reply reader indexes.
struct AssistantTurnLists
{
    QList<MeboMilestone> steps;
    QList<CanvasAssignment> assignments;
    QList<Habit> habits;
    QList<AppleReminder> reminders;
};

// The text of a turn: the context block, the history lines, the abilities.
namespace AssistantTurn {

// The student's message as sent: trimmed, at most 1000 characters. Empty means nothing is sent.
QString messageText(const QString &text);

// "Student: ..." / "Sarvel: ..." for the last 12 messages, oldest first.
struct HistoryEntry
{
    bool isStudent = false;
    QString text;
};
QStringList historyLines(const QList<HistoryEntry> &messages);

// The habits the student may still tick off today (at most 12).
QList<Habit> habitsToTick(const AssistantDay &day);
AssistantTurnLists lists(const AssistantDay &day);

AITaskFormatter::AssistantAbilities abilities(const AssistantDay &day, const AssistantTurnLists &lists, bool mayAddCalendarEvents);

// The context block, lines joined by line feeds.
QString context(const AssistantDay &day, const AssistantTurnLists &lists);
QStringList statsLines(const AssistantDay &day);

// "45m", "1h 0m": whole minutes rounded half away from zero.
QString duration(double seconds);

// The date text of the context block ("Tue Mar 4, 10:30 AM" in English).
QString dateText(const QDateTime &date);

// A local "YYYY-MM-DDTHH:MM" from an action field; none unless it is text that reads as a date
// later than an hour ago and earlier than 366 days from now.
std::optional<QDateTime> localTime(const QJsonValue &value, const QDateTime &now);

} // namespace AssistantTurn
