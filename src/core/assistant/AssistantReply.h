#pragma once

#include "AssistantTurn.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

// The one action a reply may propose; nothing of it happens before the student says yes.
struct AssistantProposal
{
    enum class Kind {
        startSession,
        addEvent,
        completeStep,
        checkOffAssignment,
        addReminder,
        completeHabit,
        completeReminder,
        moveReminder,
        addNote,
        openPage,
        music,
        pauseSession,
        resumeSession,
    };
    enum class MusicCommand { playPause, next, previous };

    Kind kind = Kind::pauseSession;
    // The target: a step's or habit's UUID as text, an assignment's or reminder's id.
    QString id;
    // The goal, event or reminder title, step text, habit name, note title, page name.
    QString title;
    // The note's body; the tab of an open-page proposal.
    QString body;
    int minutes = 0;
    std::optional<QDateTime> date;
    MusicCommand music = MusicCommand::playPause;

    bool operator==(const AssistantProposal &) const = default;

    static AssistantProposal startSession(const QString &goal, int minutes);
    static AssistantProposal addEvent(const QString &title, const QDateTime &start, int minutes);
    static AssistantProposal completeStep(const QUuid &id, const QString &text);
    static AssistantProposal checkOffAssignment(const QString &id, const QString &title);
    static AssistantProposal addReminder(const QString &title, std::optional<QDateTime> due);
    static AssistantProposal completeHabit(const QUuid &id, const QString &name);
    static AssistantProposal completeReminder(const QString &id, const QString &title);
    static AssistantProposal moveReminder(const QString &id, const QString &title, const QDateTime &due);
    static AssistantProposal addNote(const QString &title, const QString &body);
    static AssistantProposal openPage(const QString &tab, const QString &name);
    static AssistantProposal musicCommand(MusicCommand command);
    static AssistantProposal pause();
    static AssistantProposal resume();
};

// One read reply: the sentence to speak and at most one proposal.
struct AssistantReply
{
    QString say;
    std::optional<AssistantProposal> proposal;
    bool operator==(const AssistantReply &) const = default;
};

namespace AssistantReader {

// A page the AI may open: the main window's tab and the name said in the result.
struct Page
{
    QString tab;
    QString name;
};
// The lower-case page word to its page; none for a word not in the table.
std::optional<Page> openablePage(const QString &word);

struct Flags
{
    bool canControlMusic = false;
    bool canPause = false;
    bool canResume = false;
};

// Reads the AI's JSON turn against the lists this turn numbered. Never fails.
AssistantReply parseReply(const QString &reply, const QDateTime &now, const AssistantTurnLists &lists, const Flags &flags);

// The sentence of a reply that is not usable JSON.
QString plainSpeech(const QString &text);

inline const QString kApology = QStringLiteral("Sorry, that didn't come through. Try asking again.");

// A short spoken answer: yes (true), no (false) or undecided (none).
std::optional<bool> confirmation(const QString &utterance);

} // namespace AssistantReader
