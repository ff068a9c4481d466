#include "MeboAppStateManager.h"

#include "foundation/Graphemes.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

// The state's rules that hold no state: pause reasons, check-in marks, adaptive time and the
// default display name.

namespace {
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
} // namespace

QString MeboAppStateManager::pauseReasonText(PauseReason reason)
{
    switch (reason) {
    case NeedBreak:
        return QStringLiteral("Need a break");
    case Interrupted:
        return QStringLiteral("Interrupted");
    case LostFocus:
        return QStringLiteral("Lost focus");
    case Finished:
        return QStringLiteral("Finished early");
    case Other:
        return QStringLiteral("Other");
    }
    return {};
}

std::optional<MeboAppStateManager::PauseReason> MeboAppStateManager::pauseReasonFromText(const QString &text)
{
    for (PauseReason r : allPauseReasons()) {
        if (pauseReasonText(r) == text)
            return r;
    }
    return std::nullopt;
}

QList<MeboAppStateManager::PauseReason> MeboAppStateManager::allPauseReasons()
{
    return {NeedBreak, Interrupted, LostFocus, Finished, Other};
}

QList<qint64> MeboAppStateManager::checkInMarks(qint64 total, qint64 after, qint64 upTo)
{
    QList<qint64> marks;
    if (total < 2 || upTo <= after)
        return marks;
    if (total <= 1800) {
        const qint64 mark = total / 2;
        if (mark > after && mark <= upTo)
            marks.append(mark);
        return marks;
    }
    qint64 k = after < 0 ? 1 : after / 1800 + 1;
    for (; k <= total / 1800; ++k) {
        const qint64 mark = k * 1800;
        if (mark >= total || mark > upTo)
            break;
        marks.append(mark);
    }
    return marks;
}

std::optional<qint64> MeboAppStateManager::adaptedRemaining(qint64 elapsed, qint64, qint64 planned, qint64 progress)
{
    if (elapsed <= 0)
        return std::nullopt;
    if (progress >= 100)
        return 0;
    if (progress <= 0)
        return std::nullopt;
    const qint64 twice = planned > kMax / 2 ? kMax : (planned < kMin / 2 ? kMin : planned * 2);
    const qint64 cap = std::min<qint64>(twice, 10800);
    const double room = double(cap) - double(elapsed);
    const double needed = double(100 - progress) * double(elapsed) / double(progress);
    const double seconds = std::max(std::min(room, needed), 300.0);
    return qint64(std::round(seconds / 60.0)) * 60;
}

QVariant MeboAppStateManager::adaptedRemainingForViews(qint64 elapsed, qint64 remaining, qint64 planned, int progress)
{
    const auto r = adaptedRemaining(elapsed, remaining, planned, progress);
    return r ? QVariant(*r) : QVariant();
}

QString MeboAppStateManager::defaultDisplayName(const QString &email, const std::optional<QString> &providerName)
{
    if (providerName) {
        const QStringList pieces = providerName->split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!pieces.isEmpty()) {
            return Graphemes::left(pieces.first(), 40);
        }
    }
    const QStringList atPieces = email.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    const QString local = atPieces.isEmpty() ? QString() : atPieces.first();
    static const QRegularExpression separators(QStringLiteral("[._\\-+]"));
    const QStringList parts = local.split(separators, Qt::SkipEmptyParts);
    const QString part = parts.isEmpty() ? QString() : parts.first();
    QString letters;
    for (const char32_t c : part.toUcs4()) {
        if (QChar::isLetter(c))
            letters.append(QString::fromUcs4(&c, 1));
    }
    if (letters.isEmpty())
        return QString(QStringLiteral(""));
    const QString first = Graphemes::left(letters, 1);
    return first.toUpper() + letters.mid(first.size()).toLower();
}
