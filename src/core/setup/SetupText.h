#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

// Small text rules shared by the set-up and focus views.
namespace SetupText {

// White space and line breaks off both ends.
inline QString trimmedGoal(const QString &text)
{
    return text.trimmed();
}

// Spaces and tabs off both ends; line breaks stay.
QString trimmedSpaces(const QString &text);

// Case-insensitive substring test on composed text; accents count.
bool containsText(const QString &haystack, const QString &needle);

// "%02d:%02d" of whole minutes (not capped at 59) and seconds.
QString minutesSeconds(qint64 seconds);

// A time as the locale writes it shortly, with hours and minutes only (no seconds, no zone).
QString hoursAndMinutes(const QTime &time, const QLocale &locale);

} // namespace SetupText
