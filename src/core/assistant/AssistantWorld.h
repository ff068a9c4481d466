#pragma once

#include "AssistantTurn.h"
#include "calendar/CalendarRecords.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

// The rest of the application as the assistant reads and changes it: the day a turn describes,
// the changes a confirmed proposal makes, and what the app tells of itself. The assistant calls
// nothing else of the other subsystems.
class AssistantWorld
{
public:
    virtual ~AssistantWorld() = default;

    // The student's day as it is now.
    virtual AssistantDay day() const = 0;

    // --- Changes, made only by a confirmed proposal
    virtual void startFocus(const QString &goal, int minutes, bool playIntro) = 0;
    // Pauses a running session through the commitment rules, or resumes a paused one.
    virtual void toggleTimer() = 0;
    virtual void toggleMilestone(const QUuid &id) = 0;
    // False when the calendar refused the event.
    virtual bool addCalendarEvent(const QString &title, const QDateTime &start, int minutes) = 0;
    virtual std::optional<QString> defaultReminderListID() const = 0;
    // A new reminder form in that list with that title, every other field at its default.
    virtual ReminderDraft newReminderDraft(const QString &listID, const QString &title) const = 0;
    // False when the reminder was refused.
    virtual bool saveReminder(const ReminderDraft &draft) = 0;
    virtual void completeReminder(const QString &id) = 0;
    // A new note first in the list, with this title and body.
    virtual void addNote(const QString &title, const QString &body) = 0;
    virtual void selectTab(const QString &tab) = 0;
    virtual void checkOff(const CanvasAssignment &assignment) = 0;
    // Ticks the habit for today.
    virtual void tickHabit(const Habit &habit) = 0;
    // "playpause", "next track" or "previous track" to the player of the current track.
    virtual void sendMusic(const QString &command) = 0;

    // --- The application
    // Shows the main window (built if closed) in front.
    virtual void bringToFront() = 0;
    // Lowers other media while the assistant speaks, and puts them back.
    virtual void duckMedia() = 0;
    virtual void unduckMedia() = 0;
    virtual bool isApplicationActive() const = 0;
    virtual bool isSignedIn() const = 0;
    virtual bool reduceMotion() const = 0;
    // The short tick heard when the hold key starts listening in the background.
    virtual void playStartSound() = 0;
};
