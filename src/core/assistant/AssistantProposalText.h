#pragma once

#include "AssistantReply.h"

#include <QDateTime>
#include <QString>

// What the proposal card asks and what its confirm button says, for each action the assistant
// may propose. The proposal's values go in as they are: not trimmed, shortened or escaped.
namespace AssistantProposalText {

QString question(const AssistantProposal &proposal);
QString confirmTitle(const AssistantProposal &proposal);
// A proposal's date: abbreviated weekday and month, day, hour and minute, as the user's locale
// writes them; never the year or seconds.
QString date(const QDateTime &moment);

} // namespace AssistantProposalText
