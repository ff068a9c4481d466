#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// Dates written the way the user's locale writes them, through ICU: fields chosen by a
// skeleton ("EEEEMMMMdjmm"), the short time style, and relative times with named forms
// ("yesterday", "5 minutes ago"). Locale and time zone are the process's current ones.
namespace DateText {

QString skeleton(const QDateTime &moment, const QString &skeleton);
QString shortTime(const QDateTime &moment);
// The same in `zone` rather than the process's current one.
QString skeleton(const QDateTime &moment, const QString &skeleton, const QTimeZone &zone);
QString shortTime(const QDateTime &moment, const QTimeZone &zone);
// `moment` relative to `now`, named presentation with wide unit names.
QString relative(const QDateTime &moment, const QDateTime &now);
// The same with the count always in digits ("in 1 day", never "tomorrow").
QString relativeNumeric(const QDateTime &moment, const QDateTime &now);

} // namespace DateText
