#include "AssistantProposalText.h"

#include "foundation/DateText.h"

namespace AssistantProposalText {

namespace {
const QString kOpen = QStringLiteral("\u201C");
const QString kClose = QStringLiteral("\u201D");

QString quoted(const QString &text)
{
    return kOpen + text + kClose;
}
} // namespace

QString date(const QDateTime &moment)
{
    return DateText::skeleton(moment, QStringLiteral("EEEMMMdjmm"));
}

QString question(const AssistantProposal &p)
{
    using Kind = AssistantProposal::Kind;
    switch (p.kind) {
    case Kind::startSession:
        return QStringLiteral("Start a ") + QString::number(p.minutes) + QStringLiteral("-minute session on ") + p.title +
            QStringLiteral("?");
    case Kind::addEvent:
        return QStringLiteral("Add ") + p.title + QStringLiteral(" to your calendar, ") + (p.date ? date(*p.date) : QString()) +
            QStringLiteral(" for ") + QString::number(p.minutes) + QStringLiteral(" minutes?");
    case Kind::completeStep:
        return QStringLiteral("Mark the step ") + quoted(p.title) + QStringLiteral(" done?");
    case Kind::checkOffAssignment:
        return QStringLiteral("Mark ") + quoted(p.title) + QStringLiteral(" done? Only in Sarvel: nothing is sent to Canvas.");
    case Kind::addReminder:
        return QStringLiteral("Add the reminder ") + quoted(p.title) +
            (p.date ? QStringLiteral(" for ") + date(*p.date) : QString()) + QStringLiteral("?");
    case Kind::completeHabit:
        return QStringLiteral("Tick off ") + quoted(p.title) + QStringLiteral(" for today?");
    case Kind::completeReminder:
        return QStringLiteral("Mark the reminder ") + quoted(p.title) + QStringLiteral(" done?");
    case Kind::moveReminder:
        return QStringLiteral("Move the reminder ") + quoted(p.title) + QStringLiteral(" to ") +
            (p.date ? date(*p.date) : QString()) + QStringLiteral("?");
    case Kind::addNote:
        // Only emptiness counts: a title of spaces is still a title.
        return p.title.isEmpty() ? QStringLiteral("Save this as a note?")
                                 : QStringLiteral("Save a note called ") + quoted(p.title) + QStringLiteral("?");
    case Kind::openPage:
        return QStringLiteral("Open ") + p.title + QStringLiteral("?");
    case Kind::music:
        switch (p.music) {
        case AssistantProposal::MusicCommand::playPause:
            return QStringLiteral("Play or pause your music?");
        case AssistantProposal::MusicCommand::next:
            return QStringLiteral("Skip to the next song?");
        case AssistantProposal::MusicCommand::previous:
            return QStringLiteral("Go back to the last song?");
        }
        return {};
    case Kind::pauseSession:
        return QStringLiteral("Pause your focus session? You'll still get the short wait first.");
    case Kind::resumeSession:
        return QStringLiteral("Resume your focus session?");
    }
    return {};
}

QString confirmTitle(const AssistantProposal &p)
{
    using Kind = AssistantProposal::Kind;
    switch (p.kind) {
    case Kind::startSession:
        return QStringLiteral("Start Session");
    case Kind::addEvent:
        return QStringLiteral("Add to Calendar");
    case Kind::completeStep:
    case Kind::checkOffAssignment:
    case Kind::completeHabit:
    case Kind::completeReminder:
        return QStringLiteral("Mark Done");
    case Kind::addReminder:
        return QStringLiteral("Add Reminder");
    case Kind::moveReminder:
        return QStringLiteral("Move Reminder");
    case Kind::addNote:
        return QStringLiteral("Save Note");
    case Kind::openPage:
        return QStringLiteral("Open");
    case Kind::music:
        return QStringLiteral("Do It");
    case Kind::pauseSession:
        return QStringLiteral("Pause");
    case Kind::resumeSession:
        return QStringLiteral("Resume");
    }
    return {};
}

} // namespace AssistantProposalText
