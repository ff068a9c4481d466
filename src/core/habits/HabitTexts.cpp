/*
 * Turns a habit, the auto-tracking switch and figures worked out elsewhere into the English
 * wording of the habit views. Nothing here changes a habit or asks the store; rates, minutes and
 * dates come in as arguments. The automatic rule of a habit counts only while the switch is on,
 * and otherwise its amount goal or plain check decides the text. The single-date functions cut
 * parts out of the locale's long date format, so order and separators remain the locale's own.
 */
#include "HabitTexts.h"

#include "foundation/Rounding.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace HabitTexts {

namespace {
bool isTrimmedSpace(QChar c)
{
    // Tab is a control character in Unicode, not a space separator, so it needs its own test. Line
    // breaks match neither test and stay.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// A date format of the locale with the parts matching `drop` taken out.
QString formatWithout(const QLocale &locale, const QRegularExpression &drop)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(drop);
    // Cutting out a part at either end can leave a blank there, which would show in the formatted
    // date.
    return format.trimmed();
}
} // namespace

QString trimmedSpaces(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // For text made only of spaces, start reaches end here, the second loop does nothing and the
    // result is empty.
    while (start < end && isTrimmedSpace(text.at(start)))
        ++start;
    while (end > start && isTrimmedSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString summaryLine(bool hasActiveHabits, const HabitStore::WeeklyRates &rates)
{
    if (!hasActiveHabits)
        return QStringLiteral("Build routines that stick. Everything stays on this computer.");
    const QString rate = QString::number(percentOf(rates.thisWeek));
    // Without a rate above zero last week there is nothing to compare with, so the line stops at
    // this week's share.
    if (rates.lastWeek <= 0.0)
        return QStringLiteral("This week %1% of habits done").arg(rate);
    // The change is the difference of the two rates, not growth relative to last week: 0.75 after
    // 0.5 passes on 0.25. The words carry the direction, so a fall is negated before it is shown.
    const int change = percentOf(rates.thisWeek - rates.lastWeek);
    QString tail;
    if (change == 0)
        tail = QStringLiteral("same as last week");
    else if (change > 0)
        tail = QStringLiteral("up %1% from last week").arg(change);
    else
        tail = QStringLiteral("down %1% from last week").arg(-change);
    return QStringLiteral("This week %1% \u00B7 %2").arg(rate, tail);
}

bool isAutomatic(const Habit &habit, bool autoTracking)
{
    return autoTracking && habit.autoTrack.kind != Habit::AutoTrack::Manual;
}

bool usesAmountPill(const Habit &habit, bool autoTracking)
{
    // An automatic habit never gets the pill, even with an amount goal. Callers divide by the
    // goal, so it has to be above 0.
    return habit.goalAmount.has_value() && *habit.goalAmount > 0 && !isAutomatic(habit, autoTracking);
}

QString autoStatus(const Habit &habit, bool done, std::optional<double> socialMinutes)
{
    const int limit = habit.autoTrack.minutes;
    switch (habit.autoTrack.kind) {
    case Habit::AutoTrack::FocusSession:
        return done ? QStringLiteral("Auto \u00B7 done by a focus session")
                    : QStringLiteral("Auto \u00B7 finish a %1-min focus session").arg(limit);
    case Habit::AutoTrack::SocialUnder:
        // An absent or NaN figure shows the bare rule instead of a count.
        if (!socialMinutes || std::isnan(*socialMinutes))
            return QStringLiteral("Auto \u00B7 under %1 min of social media").arg(limit);
        // Reaching the limit already counts as over. Dropping the fraction keeps a figure just
        // below the limit honest: 29.9 of 30 reads "29 of 30", where rounding would give "30 of
        // 30". A negative figure shows as 0.
        if (*socialMinutes < double(limit))
            return QStringLiteral("Auto \u00B7 %1 of %2 min \u00B7 on track")
                .arg(qint64(std::trunc(std::max(0.0, *socialMinutes))))
                .arg(limit);
        return QStringLiteral("Auto \u00B7 over the %1-min limit today").arg(limit);
    case Habit::AutoTrack::Manual:
        break;
    }
    return QString();
}

QString unitSuffix(const Habit &habit)
{
    return habit.goalUnit ? QLatin1Char(' ') + *habit.goalUnit : QString();
}

QString weekdayName(int day)
{
    static const char *const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // The table has seven entries and is read at day - 1, so this check must come before the
    // lookup.
    if (day < 1 || day > 7)
        return QString();
    return QString::fromLatin1(names[day - 1]);
}

QString goalText(const Habit &habit, bool autoTracking)
{
    if (autoTracking && habit.autoTrack.kind == Habit::AutoTrack::FocusSession)
        return QStringLiteral("Goal: %1-min focus session").arg(habit.autoTrack.minutes);
    if (autoTracking && habit.autoTrack.kind == Habit::AutoTrack::SocialUnder)
        return QStringLiteral("Goal: under %1 min social").arg(habit.autoTrack.minutes);
    // The same bound as usesAmountPill: an amount below 1 is no amount goal.
    if (!habit.goalAmount || *habit.goalAmount < 1)
        return QStringLiteral("Goal: check off");
    return QStringLiteral("Goal: %1%2 a day").arg(*habit.goalAmount).arg(unitSuffix(habit));
}

QString scheduleText(const Habit &habit)
{
    switch (habit.schedule.kind) {
    case Habit::Schedule::Daily:
        return QStringLiteral("Every day");
    case Habit::Schedule::TimesPerWeek:
        return QStringLiteral("%1\u00D7 a week").arg(habit.schedule.times);
    case Habit::Schedule::Weekdays:
        break;
    }
    QList<int> days = habit.schedule.days;
    // Sorts a copy, so the habit keeps its stored order. Days 5, 1, 3 become "Mon, Wed, Fri", and
    // the comparison below works for any input order.
    std::sort(days.begin(), days.end());
    if (days == QList<int>{1, 2, 3, 4, 5})
        return QStringLiteral("Weekdays");
    QStringList names;
    for (int d : days) {
        // A number no weekday has (only a damaged file holds one) is shown as it is.
        const QString name = weekdayName(d);
        names.append(name.isEmpty() ? QString::number(d) : name);
    }
    return names.join(QStringLiteral(", "));
}

QString streakText(int current, bool weekly)
{
    if (current <= 0)
        return QStringLiteral("No streak yet");
    return QStringLiteral("%1-%2 streak").arg(current).arg(weekly ? QStringLiteral("wk") : QStringLiteral("day"));
}

QString weekTitle(int weekOffset, const QDate &first, const QDate &last, const QLocale &locale)
{
    if (weekOffset == 0)
        return QStringLiteral("THIS WEEK");
    const QString format = QStringLiteral("MMM d");
    return locale.toUpper(locale.toString(first, format) + QStringLiteral(" \u2013 ") + locale.toString(last, format));
}

QString abbreviatedDate(const QDate &date, const QLocale &locale)
{
    // Takes out the four-letter weekday with its separator, whether it leads or trails; a lone d
    // for the day stays. In US English "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy", then "MMM d,
    // yyyy".
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*|\\s*[,]?\\s*d{4}"));
    QString format = formatWithout(locale, weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, format);
}

QString weekdayMonthDay(const QDate &date, const QLocale &locale)
{
    // The separator before the year goes with it, so "dddd, MMMM d, yyyy" ends up as "dddd, MMMM
    // d" without a dangling comma.
    static const QRegularExpression year(QStringLiteral("[,.]?\\s*y+[.]?|y+[.年]?\\s*[,]?\\s*"));
    return locale.toString(date, formatWithout(locale, year));
}

} // namespace HabitTexts
