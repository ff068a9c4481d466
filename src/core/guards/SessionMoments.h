#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The texts of the two full-window moments: the pause-reason prompt and the celebration.
namespace PauseReasonPrompt {

// The reasons in the order offered.
const QStringList &reasons();

// Answers the problem with an "Other" note, or nothing when it is acceptable.
using NoteCheck = std::function<std::optional<QString>(const QString &)>;

// True for the reason that takes a typed note ("Other").
bool asksForNote(const QString &reason);
bool canConfirm(const QString &reason, const QString &otherText, const NoteCheck &check);
QString hint(const QString &reason, const QString &otherText, const NoteCheck &check);
QString confirmLabel(const QString &reason);
// "%d:%02d left" (minutes are not wrapped into hours), then " on " and the goal when there is one.
QString statusLine(qint64 secondsRemaining, const QString &goal);
// The note to pass on: the trimmed text for "Other", none otherwise.
std::optional<QString> note(const QString &reason, const QString &otherText);

} // namespace PauseReasonPrompt

namespace Celebration {

struct Record
{
    QString goal;
    int minutes = 0;
    int stepsDone = 0;
    int stepsTotal = 0;
    int distractionsBlocked = 0;
    bool endedEarly = false;
};

QStringList stats(const Record &r);
QString title(const Record &r);
// What assistive technologies hear when the celebration opens.
QString announcement(const Record &r);

} // namespace Celebration
