/*
 * Supplies the wording and the confirm rules for the pause prompt and the celebration, without
 * holding session state. The reason label itself is the key: the prompt's functions compare it as
 * text to decide whether a note is needed, what may be confirmed and what the button says. Whether
 * a note is acceptable is left to the check the caller passes in. In the celebration part, the
 * announcement is composed from the title and the stats.
 */
#include "SessionMoments.h"

namespace PauseReasonPrompt {

namespace {
const QString kOther = QStringLiteral("Other");
}

const QStringList &reasons()
{
    static const QStringList list = {QStringLiteral("Need a break"), QStringLiteral("Interrupted"), QStringLiteral("Lost focus"),
                                     QStringLiteral("Finished early"), kOther};
    return list;
}

bool asksForNote(const QString &reason)
{
    return reason == kOther;
}

bool canConfirm(const QString &reason, const QString &otherText, const NoteCheck &check)
{
    if (!reasons().contains(reason))
        return false;
    if (!asksForNote(reason))
        return true;
    // An empty check refuses the note, since calling an empty std::function would throw.
    return check && !check(otherText).has_value();
}

QString hint(const QString &reason, const QString &otherText, const NoteCheck &check)
{
    if (!asksForNote(reason))
        return QStringLiteral("The timer keeps running until you choose.");
    if (otherText.trimmed().isEmpty())
        return QStringLiteral("Type a reason to pause. The timer keeps running until you do.");
    if (check) {
        if (const auto problem = check(otherText))
            return *problem;
    }
    return QStringLiteral("The timer keeps running until you pause.");
}

QString confirmLabel(const QString &reason)
{
    // Must match the spelling in reasons(), or the button would fall back to "Pause".
    return reason == QLatin1String("Finished early") ? QStringLiteral("Finish Session") : QStringLiteral("Pause");
}

QString statusLine(qint64 secondsRemaining, const QString &goal)
{
    const qint64 s = std::max<qint64>(0, secondsRemaining);
    // 3725 seconds reads "62:05 left"; the goal is appended afterwards, so a percent sign in it is
    // not taken as a format.
    QString line = QString::asprintf("%lld:%02lld left", s / 60, s % 60);
    if (!goal.isEmpty())
        line += QStringLiteral(" on ") + goal;
    return line;
}

std::optional<QString> note(const QString &reason, const QString &otherText)
{
    if (!asksForNote(reason))
        return std::nullopt;
    return otherText.trimmed();
}

} // namespace PauseReasonPrompt

namespace Celebration {

QStringList stats(const Record &r)
{
    QStringList out;
    // Stands in every case, so announcement() never has an empty middle part; the other two lines
    // are left out at zero.
    out << QString::number(r.minutes) + QStringLiteral(" min focused");
    if (r.stepsTotal > 0)
        out << QString::number(r.stepsDone) + QStringLiteral(" of ") + QString::number(r.stepsTotal) +
                QStringLiteral(" steps done");
    if (r.distractionsBlocked > 0)
        out << QString::number(r.distractionsBlocked) + QStringLiteral(" distraction") +
                (r.distractionsBlocked == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" blocked");
    return out;
}

QString title(const Record &r)
{
    return r.endedEarly ? QStringLiteral("Finished early") : QStringLiteral("Session complete");
}

QString announcement(const Record &r)
{
    return title(r) + QStringLiteral(". ") + stats(r).join(QStringLiteral(", ")) + QStringLiteral(".");
}

} // namespace Celebration
