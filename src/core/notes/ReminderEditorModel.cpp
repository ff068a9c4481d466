/*
 * Holds the draft of one reminder while it is edited and turns typed text, steps and choices into
 * changes to it. Field edits go through change, which signals only if the draft really differs.
 * Whatever moves the due date goes through setDue, which also remembers the time of day that was
 * asked for, so a day whose clocks skip that time does not alter it for the days after. The bridge
 * receives the draft only in save.
 */
#include "ReminderEditorModel.h"

#include "calendar/AppleCalendarBridge.h"
#include "foundation/TypedTime.h"
#include "platform/WallTime.h"

#include <QRegularExpression>

ReminderEditorModel::ReminderEditorModel(AppleCalendarBridge *bridge, QObject *parent) : QObject(parent), m_bridge(bridge)
{}

void ReminderEditorModel::setDraft(const ReminderDraft &d)
{
    // Another draft brings its own time of day.
    m_timeSet = QTime();
    // The remembered time is dropped before this test, so loading an equal draft still forgets it.
    if (d == m_draft)
        return;
    m_draft = d;
    emit draftChanged();
}

void ReminderEditorModel::change(const std::function<void(ReminderDraft &)> &edit)
{
    // Edits a copy, as the old draft is needed for the comparison. Setting a field to the value it
    // has sends no signal, which keeps a two-way bound field from looping.
    ReminderDraft next = m_draft;
    edit(next);
    if (next == m_draft)
        return;
    m_draft = next;
    emit draftChanged();
}

QString ReminderEditorModel::header() const
{
    return isExisting() ? QStringLiteral("Reminder Details") : QStringLiteral("New Reminder");
}

void ReminderEditorModel::setTitle(const QString &v)
{
    change([&](ReminderDraft &d) { d.title = v; });
}
void ReminderEditorModel::setNotes(const QString &v)
{
    change([&](ReminderDraft &d) { d.notes = v; });
}
void ReminderEditorModel::setListID(const QString &v)
{
    change([&](ReminderDraft &d) { d.listID = v; });
}
// Only the switch changes: the date, time and alert settings stay in the draft and are there again
// when it is switched back on.
void ReminderEditorModel::setHasDate(bool v)
{
    change([&](ReminderDraft &d) { d.hasDate = v; });
}
void ReminderEditorModel::setHasTime(bool v)
{
    change([&](ReminderDraft &d) { d.hasTime = v; });
}
void ReminderEditorModel::setHasAlert(bool v)
{
    change([&](ReminderDraft &d) { d.hasAlert = v; });
}
void ReminderEditorModel::setUrl(const QString &v)
{
    change([&](ReminderDraft &d) { d.url = v; });
}

// An unknown text falls back to Never and does not keep the earlier choice.
void ReminderEditorModel::setRepeats(const QString &raw)
{
    change([&](ReminderDraft &d) { d.repeats = ReminderValues::repeatFromRawValue(raw).value_or(ReminderRepeat::Never); });
}

void ReminderEditorModel::setPriority(const QString &raw)
{
    change([&](ReminderDraft &d) { d.priority = ReminderValues::priorityFromRawValue(raw).value_or(ReminderPriority::None); });
}

// A wall time a clock change skips is read with the offset before it (02:30 on the night the
// clocks go forward an hour is 03:30), and the boxes show that; another day takes 02:30 again.
void ReminderEditorModel::setDue(const QDate &day, const QTime &time)
{
    m_timeSet = time;
    change([&](ReminderDraft &d) { d.date = WallTime::at(day, time); });
}

// The time last asked for, or the draft's own if none was since it was loaded. Changes of day use
// it, whereas hour and minute changes start from the time shown.
QTime ReminderEditorModel::timeOfDay() const
{
    return m_timeSet.isValid() ? m_timeSet : m_draft.date.time();
}

void ReminderEditorModel::setHour(int h)
{
    if (h < 0 || h > 23)
        return;
    setDue(m_draft.date.date(), QTime(h, m_draft.date.time().minute()));
}

void ReminderEditorModel::setMinute(int m)
{
    if (m < 0 || m > 59)
        return;
    // Keeps the hour shown: if 02:30 was asked for and 03:30 is shown, setting 45 gives 03:45, not
    // 02:45.
    setDue(m_draft.date.date(), QTime(m_draft.date.time().hour(), m));
}

void ReminderEditorModel::stepDay(int days)
{
    setDue(m_draft.date.date().addDays(days), timeOfDay());
}

// --- The typed fields

QString ReminderEditorModel::dayFormat(const QLocale &locale)
{
    // The locale's short date with the year in full: a typed "26" would otherwise read as 1926.
    static const QRegularExpression years(QStringLiteral("y+"));
    // The whole run of y is replaced at once, so "M/d/yy" becomes "M/d/yyyy" and a format that has
    // four already stays as it is.
    return locale.dateFormat(QLocale::ShortFormat).replace(years, QStringLiteral("yyyy"));
}

std::optional<QDate> ReminderEditorModel::parseDay(const QString &text, const QLocale &locale)
{
    // Three numbers apart by dots, slashes, dashes, commas or blanks.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,4})[\\s./,-]+(\\d{1,4})[\\s./,-]+(\\d{1,4})\\s*$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString pieces[3] = {m.captured(1), m.captured(2), m.captured(3)};
    // Year first when written with four digits (2026-03-08), else in the locale's order.
    QString order;
    if (pieces[0].size() == 4) {
        order = QStringLiteral("yMd");
    } else {
        // The order is that in which each letter first appears: "dd.MM.yyyy" gives "dMy", so
        // 8.3.26 reads as 8 March 2026. With "M/d/yyyy" the same numbers give 3 August.
        for (const QChar c : dayFormat(locale)) {
            if ((c == u'd' || c == u'M' || c == u'y') && !order.contains(c))
                order += c;
        }
        // A format lacking one of the three letters cannot order the numbers, so day, month, year
        // is assumed.
        if (order.size() != 3)
            order = QStringLiteral("dMy");
    }
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const int n = pieces[i].toInt();
        const QChar part = order.at(i);
        if (part == u'y') {
            // Three digits are neither a short nor a full year. One or two count from 2000, so 26
            // is 2026 and 99 is 2099.
            if (pieces[i].size() == 3)
                return std::nullopt;
            year = pieces[i].size() <= 2 ? 2000 + n : n;
        } else if (pieces[i].size() > 2) {
            // A day or month has two digits at most. In a locale that puts the year first,
            // 8.3.2026 is refused here, as 2026 falls on the day.
            return std::nullopt;
        } else if (part == u'M') {
            month = n;
        } else {
            day = n;
        }
    }
    const QDate date(year, month, day);
    // The validity test catches days such as 31 February. The limit of 1900 only ever meets years
    // typed with four digits, such as 0026, since shorter ones start at 2000.
    if (!date.isValid() || year < 1900)
        return std::nullopt;
    return date;
}

QString ReminderEditorModel::dayFieldText() const
{
    // Uses the format that also gives parseDay its order, so the shown text and a typed one agree
    // on which number is the month.
    return QLocale().toString(m_draft.date.date(), dayFormat(QLocale()));
}

QString ReminderEditorModel::weekdayText() const
{
    return QLocale().dayName(m_draft.date.date().dayOfWeek(), QLocale::ShortFormat);
}

QString ReminderEditorModel::timeFieldText() const
{
    return TypedTime::text(m_draft.date.time(), QLocale());
}

bool ReminderEditorModel::enterDay(const QString &text)
{
    // Text that cannot be read leaves the draft untouched, and the false result tells the caller
    // so. A day that can be read keeps the time of day asked for earlier.
    const auto day = parseDay(text, QLocale());
    if (!day)
        return false;
    setDue(*day, timeOfDay());
    return true;
}

bool ReminderEditorModel::enterTime(const QString &text)
{
    const auto time = TypedTime::parse(text, QLocale());
    if (!time)
        return false;
    setDue(m_draft.date.date(), *time);
    return true;
}

void ReminderEditorModel::stepTime(int cursorPosition, int delta)
{
    if (delta == 0)
        return;
    // The cursor's place in the shown text decides whether the hour or the minute moves.
    const bool hours = TypedTime::movesHour(timeFieldText(), cursorPosition);
    const QDate day = m_draft.date.date();
    const QTime now = m_draft.date.time();
    // An hour the clocks skip reads as the one after it: step on past it, or Down would stay put.
    for (int n = 1; n <= 24; ++n) {
        // Wraps round without carrying: 23 plus 1 gives (23 + 1 + 24) % 24 = 0 on the same day,
        // and minute 0 less 1 gives 59 in the same hour. The added 24 or 60 is needed because the
        // remainder of a negative number is negative.
        const QTime next = hours ? QTime((now.hour() + n * delta % 24 + 24) % 24, now.minute())
                                 : QTime(now.hour(), (now.minute() + n * delta % 60 + 60) % 60);
        const QDateTime at = WallTime::at(day, next);
        // On a night when 02:30 is skipped, Down from 03:30 first tries 02:30, which reads as
        // 03:30 again and is passed over; the second try gives 01:30. If no try leads to another
        // moment, nothing changes.
        if (at.isValid() && at != m_draft.date) {
            // A step sets what the field then shows.
            setDue(day, at.time());
            return;
        }
    }
}

QString ReminderEditorModel::alertHint() const
{
    if (!m_draft.hasDate)
        return QStringLiteral("Set a date for an alert");
    return m_draft.hasTime ? QStringLiteral("Notify at the due time") : QStringLiteral("Notify at 9:00 AM that day");
}

// Gives the raw values that setRepeats reads back, so a picked item can be passed to it as it is.
// The priority items work the same way with setPriority.
QStringList ReminderEditorModel::repeatItems() const
{
    QStringList out;
    for (ReminderRepeat r : ReminderValues::allRepeats())
        out << ReminderValues::rawValue(r);
    return out;
}

QStringList ReminderEditorModel::priorityItems() const
{
    QStringList out;
    for (ReminderPriority p : ReminderValues::allPriorities())
        out << ReminderValues::rawValue(p);
    return out;
}

void ReminderEditorModel::appear()
{
    // Clears an error left on the bridge by an earlier attempt, so it is not taken for one about
    // this draft.
    if (m_bridge)
        m_bridge->clearReminderError();
}

bool ReminderEditorModel::save()
{
    // Stops at the first condition that fails, so the bridge is asked to save only a draft that
    // canSave accepts. Otherwise the result is the bridge's own answer.
    return m_bridge && canSave() && m_bridge->saveReminder(m_draft);
}

void ReminderEditorModel::deleteReminder()
{
    // A draft without an identifier has no stored reminder behind it, so there is nothing to
    // delete.
    if (m_bridge && m_draft.reminderID)
        m_bridge->deleteReminder(*m_draft.reminderID);
}
