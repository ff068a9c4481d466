/*
 * Formats moments through ICU, building a fresh formatter on each call from the locale and zone of
 * that time. Qt values are converted at the edges: text as UTF-16, moments as milliseconds since
 * the epoch. The overloads without a zone pass the system's on to those with one, and both
 * relative forms share `relativeIn`. When ICU fails, absolute times fall back to Qt's own
 * formatting, while relative ones come back empty.
 */
#include "DateText.h"

#include <QLocale>
#include <QTimeZone>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <memory>

namespace {

icu::Locale currentLocale()
{
    // The C locale is plain English to a student; ICU's root data would say "in 1 days".
    if (QLocale().language() == QLocale::C)
        return icu::Locale("en_US");
    return icu::Locale(QLocale().name().toLatin1().constData());
}

icu::TimeZone *icuZone(const QByteArray &id)
{
    // The caller owns the new zone; here it goes straight to a formatter's `adoptTimeZone`, which
    // takes it over.
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.constData()));
}

icu::TimeZone *currentZone()
{
    return icuZone(QTimeZone::systemTimeZoneId());
}

QString toQString(const icu::UnicodeString &s)
{
    // Both sides hold UTF-16 units, so the buffer is copied as it is. The length is passed because
    // ICU's buffer need not end in a null.
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

icu::UnicodeString toICU(const QString &s)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));
}

UDate udate(const QDateTime &moment)
{
    return UDate(moment.toMSecsSinceEpoch());
}

} // namespace

namespace DateText {

QString skeleton(const QDateTime &moment, const QString &skeletonText)
{
    return skeleton(moment, skeletonText, QTimeZone::systemTimeZone());
}

QString skeleton(const QDateTime &moment, const QString &skeletonText, const QTimeZone &zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = currentLocale();
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return QLocale().toString(moment, QLocale::LongFormat);
    const icu::UnicodeString pattern = generator->getBestPattern(toICU(skeletonText), status);
    if (U_FAILURE(status))
        return QLocale().toString(moment, QLocale::LongFormat);
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status))
        return QLocale().toString(moment, QLocale::LongFormat);
    // An invalid zone falls back to the system's.
    format.adoptTimeZone(zone.isValid() ? icuZone(zone.id()) : currentZone());
    icu::UnicodeString out;
    format.format(udate(moment), out);
    return toQString(out);
}

QString shortTime(const QDateTime &moment)
{
    return shortTime(moment, QTimeZone::systemTimeZone());
}

QString shortTime(const QDateTime &moment, const QTimeZone &zone)
{
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, currentLocale()));
    if (!format)
        return QLocale().toString(moment.toTimeZone(zone).time(), QLocale::ShortFormat);
    format->adoptTimeZone(zone.isValid() ? icuZone(zone.id()) : currentZone());
    icu::UnicodeString out;
    format->format(udate(moment), out);
    return toQString(out);
}

namespace {
QString relativeIn(const QDateTime &moment, const QDateTime &now, bool numeric)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(currentLocale(), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return QString();
    // Positive when `moment` lies ahead of `now`, negative when it is past; the sign carries
    // through to the offset.
    const qint64 seconds = now.secsTo(moment);
    const qint64 magnitude = qAbs(seconds);
    double offset = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    if (magnitude < 60) {
        offset = double(seconds);
    } else if (magnitude < 3600) {
        // Division cuts toward zero: 119 seconds ahead is 1 minute, 119 seconds ago is -1.
        offset = double(seconds / 60);
        unit = UDAT_REL_UNIT_MINUTE;
    } else if (magnitude < 86400) {
        offset = double(seconds / 3600);
        unit = UDAT_REL_UNIT_HOUR;
    } else {
        // From 24 hours up, calendar dates are compared, not elapsed time: from Monday 23:00 to
        // Wednesday 01:00 is 26 hours but 2 days, so it does not read as tomorrow.
        const qint64 days = now.toLocalTime().date().daysTo(moment.toLocalTime().date());
        const qint64 d = qAbs(days);
        if (d < 7) {
            offset = double(days);
            unit = UDAT_REL_UNIT_DAY;
        } else if (d < 31) {
            // Whole units only: 13 days is 1 week, 45 days is 1 month.
            offset = double(days / 7);
            unit = UDAT_REL_UNIT_WEEK;
        } else if (d < 365) {
            offset = double(days / 30);
            unit = UDAT_REL_UNIT_MONTH;
        } else {
            offset = double(days / 365);
            unit = UDAT_REL_UNIT_YEAR;
        }
    }
    icu::UnicodeString out;
    if (numeric)
        formatter.formatNumeric(offset, unit, out, status);
    else
        formatter.format(offset, unit, out, status);
    if (U_FAILURE(status))
        return QString();
    return toQString(out);
}
} // namespace

QString relative(const QDateTime &moment, const QDateTime &now)
{
    return relativeIn(moment, now, false);
}

QString relativeNumeric(const QDateTime &moment, const QDateTime &now)
{
    return relativeIn(moment, now, true);
}

} // namespace DateText
