#include "AssistantProposals.h"

#include "AssistantWorld.h"
#include "foundation/DateText.h"

#include <QHash>
#include <algorithm>

namespace AssistantProposals {
namespace {

using K = AssistantProposal::Kind;

QString quoted(const QString &text)
{
    return QStringLiteral("“") + text + QStringLiteral("”");
}

Outcome startSession(AssistantWorld &world, const AssistantProposal &p, const AssistantDay &, const Options &o)
{
    world.startFocus(p.title, p.minutes, !o.reduceMotion);
    return Outcome::nothing();
}

Outcome addEvent(AssistantWorld &world, const AssistantProposal &p, const AssistantDay &, const Options &o)
{
    if (!o.mayAddCalendarEvents || !p.date)
        return Outcome::nothing();
    if (world.addCalendarEvent(p.title, *p.date, p.minutes))
        return Outcome::say(QStringLiteral("Added ") + p.title + QStringLiteral(" to your calendar."));
    return Outcome::fail(QStringLiteral("That event couldn't be added. Check that Sarvel can use your calendar in Settings."));
}

Outcome completeStep(AssistantWorld &world, const AssistantProposal &p, const AssistantDay &day, const Options &)
{
    const QUuid id = QUuid::fromString(p.id);
    const auto it = std::find_if(day.steps.begin(), day.steps.end(), [&](const MeboMilestone &s) { return s.id == id; });
    if (it == day.steps.end() || it->isDone)
        return Outcome::say(QStringLiteral("That step was already done."));
    world.toggleMilestone(id);
    return Outcome::say(QStringLiteral("Marked ") + quoted(p.title) + QStringLiteral(" done."));
}

Outcome checkOffAssignment(AssistantWorld &world, const AssistantProposal &p, const AssistantDay &day, const Options &)
{
    const auto it = std::find_if(day.assignments.begin(), day.assignments.end(),
                                 [&](const CanvasAssignment &a) { return a.id == p.id; });
    if (it == day.assignments.end())
        return Outcome::say(QStringLiteral("That assignment is already off your list."));
    world.checkOff(*it);
    return Outcome::say(QStringLiteral("Marked ") + quoted(p.title) + QStringLiteral(" done."));
}

Outcome addReminder(AssistantWorld &world, const AssistantProposal &p, const AssistantDay &, const Options &)
{
    ReminderDraft draft = world.newReminderDraft(world.defaultReminderListID().value_or(QString()), p.title);
    if (p.date) {
        draft.hasDate = true;
        draft.hasTime = true;
        draft.hasAlert = true;
        draft.date = *p.date;
    }
    if (world.saveReminder(draft))
        return Outcome::say(QStringLiteral("Added the reminder ") + quoted(p.title) + QStringLiteral("."));
    return Outcome::fail(QStringLiteral("That reminder couldn't be added. Check that Sarvel can use your reminders in Settings."));
}

Outcome completeHabit(AssistantWorld &world, const AssistantProposal &p, const AssistantDay &day, const Options &)
{
    const QUuid id = QUuid::fromString(p.id);
    const auto it = std::find_if(day.habits.begin(), day.habits.end(),
                                 [&](const AssistantDay::HabitState &h) { return h.habit.id == id; });
    const bool selfTracked =
        it != day.habits.end() && day.habitAutoTracking && it->habit.autoTrack.kind != Habit::AutoTrack::Manual;
    if (it == day.habits.end() || it->doneToday || selfTracked)
        return Outcome::say(quoted(p.title) + QStringLiteral(" is already done."));
    world.tickHabit(it->habit);
    return Outcome::say(QStringLiteral("Ticked off ") + quoted(p.title) + QStringLiteral(" for today."));
}

Outcome completeReminder(AssistantWorld &world, const AssistantProposal &p, const AssistantDay &day, const Options &)
{
    const bool open = std::any_of(day.openReminders.begin(), day.openReminders.end(),
                                  [&](const AppleReminder &r) { return r.id == p.id; });
    if (!open)
        return Outcome::say(QStringLiteral("That reminder is already done."));
    world.completeReminder(p.id);
    return Outcome::say(QStringLiteral("Marked the reminder ") + quoted(p.title) + QStringLiteral(" done."));
}

Outcome moveReminder(AssistantWorld &world, const AssistantProposal &p, const AssistantDay &day, const Options &)
{
    const auto it = std::find_if(day.openReminders.begin(), day.openReminders.end(),
                                 [&](const AppleReminder &r) { return r.id == p.id; });
    if (it == day.openReminders.end() || !p.date)
        return Outcome::say(QStringLiteral("That reminder is no longer open."));
    ReminderDraft draft = world.newReminderDraft(it->listID, it->title);
    draft.reminderID = it->id;
    draft.notes = it->notes;
    draft.priority = it->priority;
    draft.repeats = it->repeats;
    draft.url = it->url;
    draft.hasAlert = it->hasAlert;
    draft.hasDate = true;
    draft.hasTime = true;
    draft.date = *p.date;
    if (world.saveReminder(draft))
        return Outcome::say(QStringLiteral("Moved ") + quoted(p.title) + QStringLiteral(" to ") +
                            DateText::skeleton(*p.date, QStringLiteral("EEEMMMdjmm")) + QStringLiteral("."));
    return Outcome::fail(
        QStringLiteral("That reminder couldn't be changed. Check that Sarvel can use your reminders in Settings."));
}

Outcome addNote(AssistantWorld &world, const AssistantProposal &p, const AssistantDay &, const Options &)
{
    world.addNote(p.title, p.body);
    return Outcome::say(p.title.isEmpty() ? QStringLiteral("Saved the note.")
                                          : QStringLiteral("Saved the note ") + quoted(p.title) + QStringLiteral("."));
}

Outcome openPage(AssistantWorld &world, const AssistantProposal &p, const AssistantDay &, const Options &)
{
    world.selectTab(p.body);
    return Outcome::say(QStringLiteral("Opened ") + p.title + QStringLiteral("."));
}

Outcome music(AssistantWorld &world, const AssistantProposal &p, const AssistantDay &day, const Options &)
{
    if (!day.musicPlayerTrack)
        return Outcome::say(QStringLiteral("Nothing is playing in Spotify or a music player right now."));
    world.sendMusic(p.music == AssistantProposal::MusicCommand::playPause  ? QStringLiteral("playpause")
                    : p.music == AssistantProposal::MusicCommand::next ? QStringLiteral("next track")
                                                                       : QStringLiteral("previous track"));
    return Outcome::nothing();
}

Outcome pauseSession(AssistantWorld &world, const AssistantProposal &, const AssistantDay &day, const Options &)
{
    if (!day.isTimerActive)
        return Outcome::say(QStringLiteral("No session is running."));
    world.toggleTimer();
    world.bringToFront();
    return Outcome::say(QStringLiteral("Finish the short wait in Sarvel to pause."));
}

Outcome resumeSession(AssistantWorld &world, const AssistantProposal &, const AssistantDay &day, const Options &)
{
    if (!day.isTimerActive && day.isGoalDefined && day.timerSecondsRemaining < day.timerTotalSeconds) {
        world.toggleTimer();
        return Outcome::say(QStringLiteral("Back to it."));
    }
    return Outcome::say(QStringLiteral("There's no paused session to resume."));
}

} // namespace

const Entry &entry(AssistantProposal::Kind kind)
{
    static const QHash<K, Entry> table{
        {K::startSession, {true, startSession}},
        {K::addEvent, {false, addEvent}},
        {K::completeStep, {false, completeStep}},
        {K::checkOffAssignment, {false, checkOffAssignment}},
        {K::addReminder, {false, addReminder}},
        {K::completeHabit, {false, completeHabit}},
        {K::completeReminder, {false, completeReminder}},
        {K::moveReminder, {false, moveReminder}},
        {K::addNote, {false, addNote}},
        {K::openPage, {false, openPage}},
        {K::music, {false, music}},
        {K::pauseSession, {false, pauseSession}},
        {K::resumeSession, {false, resumeSession}},
    };
    static const Entry none;
    const auto it = table.constFind(kind);
    return it == table.constEnd() ? none : *it;
}

} // namespace AssistantProposals
