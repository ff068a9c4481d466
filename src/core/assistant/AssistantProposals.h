#pragma once

#include "AssistantReply.h"

#include <QString>

class AssistantWorld;

// What a confirmed proposal does: one small function per kind over the world, the proposal and
// the day as it is when the student says yes. Nothing here holds state.
namespace AssistantProposals {

// What the assistant knows that the day does not.
struct Options
{
    bool mayAddCalendarEvents = false;
    bool reduceMotion = false;
};

// The sentence a carried-out proposal leaves: said by the assistant, or shown as an error.
struct Outcome
{
    enum class Kind { none, said, failed };
    Kind kind = Kind::none;
    QString text;
    bool operator==(const Outcome &) const = default;

    static Outcome nothing() { return {}; }
    static Outcome say(const QString &text) { return {Kind::said, text}; }
    static Outcome fail(const QString &text) { return {Kind::failed, text}; }
};

using Run = Outcome (*)(AssistantWorld &world, const AssistantProposal &proposal, const AssistantDay &day,
                        const Options &options);

struct Entry
{
    // The conversation ends before the change is made (a session takes over the screen).
    bool endsConversationFirst = false;
    Run run = nullptr;
};

// The entry of each kind; every kind has one.
const Entry &entry(AssistantProposal::Kind kind);

} // namespace AssistantProposals
