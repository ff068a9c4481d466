#include "AdminFeedback.h"

#include "AdminFormat.h"
#include "foundation/PrintfFigure.h"
#include "foundation/DateText.h"

#include <QSet>
#include <algorithm>

namespace AdminFeedback {

QList<Figure> figures(const AdminData &data)
{
    QSet<QString> people;
    for (const AdminData::Feedback &f : data.feedback)
        people.insert(f.email);
    const QList<qint64> ratings = data.ratings();
    const qint64 low = std::count_if(ratings.cbegin(), ratings.cend(), [](qint64 r) { return r <= 2; });
    const std::optional<double> average = data.averageRating();
    return {
        {QStringLiteral("Messages"), QString::number(data.feedback.size()),
         QStringLiteral("from ") + QString::number(people.size()) + QStringLiteral(" people")},
        {QStringLiteral("Average rating"),
         average ? printfFixed(*average, 1) + QStringLiteral(" \u2605") : QStringLiteral("\u2013"),
         QString::number(ratings.size()) + QStringLiteral(" ratings")},
        {QStringLiteral("Low ratings"), QString::number(low), QStringLiteral("1 or 2 stars")},
    };
}

QString stars(qint64 rating)
{
    const int black = int(std::clamp<qint64>(rating, 0, 5));
    return QString(black, QChar(0x2605)) + QString(5 - black, QChar(0x2606));
}

QString starsLabel(qint64 rating)
{
    return QString::number(rating) + QStringLiteral(" out of 5 stars");
}

QString details(const AdminData::Feedback &entry)
{
    QStringList parts;
    if (entry.date)
        parts.append(DateText::skeleton(*entry.date, QStringLiteral("yMMMdjmm")));
    if (entry.version)
        parts.append(*entry.version);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString emptyText()
{
    return QStringLiteral("No feedback yet. People are asked after a week, or can send it from Settings.");
}

} // namespace AdminFeedback
