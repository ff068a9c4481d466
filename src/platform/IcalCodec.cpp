#include "IcalCodec.h"

#include "WallTime.h"

#include <QMutexLocker>
#include <QSet>
#include <QTimeZone>

#include <libical/ical.h>

#include <algorithm>
#include <optional>

namespace {

QMutex &icalLock()
{
    static QMutex m;
    return m;
}

// libical aborts the process on a parse error unless told otherwise; text written by other
// programs must never be able to do that.
void prepare()
{
    static const bool once = [] {
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    Q_UNUSED(once);
}

// A repeating rule may name an occurrence every second; stop expanding somewhere sane.
constexpr int kMaxOccurrenceSteps = 100000;
// Occurrences of one item within the asked window: more than any view shows.
constexpr int kMaxOccurrencesPerItem = 500;

struct Owned
{
    icalcomponent *c = nullptr;
    ~Owned()
    {
        if (c)
            icalcomponent_free(c);
    }
};

icalcomponent *parse(const QByteArray &text)
{
    if (text.trimmed().isEmpty())
        return nullptr;
    return icalparser_parse_string(text.constData());
}

QList<icalcomponent *> components(icalcomponent *root, icalcomponent_kind kind)
{
    QList<icalcomponent *> out;
    if (!root)
        return out;
    if (icalcomponent_isa(root) == kind)
        return {root};
    for (icalcomponent *c = icalcomponent_get_first_component(root, kind); c; c = icalcomponent_get_next_component(root, kind))
        out.append(c);
    if (out.isEmpty() && icalcomponent_isa(root) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent *cal = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); cal;
             cal = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            out += components(cal, kind);
    }
    return out;
}

QString text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

std::optional<QString> optionalText(const char *s)
{
    if (!s || !*s)
        return std::nullopt;
    return QString::fromUtf8(s);
}

QString tzidOf(icalproperty *p)
{
    if (!p)
        return {};
    icalparameter *param = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    return param ? text(icalparameter_get_tzid(param)) : QString();
}

bool isFloating(const icaltimetype &t, const QString &tzid)
{
    return !t.is_date && !t.zone && tzid.isEmpty();
}

// A date is the local day; a floating time the user's wall clock; otherwise the named zone.
QDateTime toQt(icaltimetype t, const QString &tzid)
{
    if (icaltime_is_null_time(t))
        return {};
    const QDate day(t.year, t.month, t.day);
    if (!day.isValid())
        return {};
    if (t.is_date)
        return day.startOfDay();
    const QTime time(t.hour, t.minute, qMin(t.second, 59));
    if (!time.isValid())
        return {};
    if (icaltime_is_utc(t))
        return QDateTime(day, time, Qt::UTC);
    // A zone this computer knows by its name reads the wall time as every other reader does;
    // only a zone known from the file alone is left to the file's own rules.
    if (!tzid.isEmpty()) {
        const QTimeZone zone(tzid.toUtf8());
        if (zone.isValid())
            return WallTime::at(day, time, zone);
    }
    if (t.zone)
        return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(t, t.zone));
    if (!tzid.isEmpty()) {
        if (icaltimezone *builtin = icaltimezone_get_builtin_timezone(tzid.toUtf8().constData()))
            return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(t, builtin));
    }
    return WallTime::at(day, time);
}

// A moment written the way `like` is (the same zone, or floating, or a date), for comparing
// with the times a rule's iterator gives.
icaltimetype sameKindAs(const QDateTime &q, const icaltimetype &like, const QString &tzid)
{
    icaltimetype t;
    if (like.is_date) {
        const QDate d = q.toLocalTime().date();
        t = icaltime_null_date();
        t.year = d.year();
        t.month = d.month();
        t.day = d.day();
        return t;
    }
    if (icaltime_is_utc(like))
        return icaltime_from_timet_with_zone(q.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
    if (like.zone) {
        t = icaltime_from_timet_with_zone(q.toSecsSinceEpoch(), 0, like.zone);
        t.zone = like.zone;
        return t;
    }
    QDateTime wall = q.toLocalTime();
    if (!tzid.isEmpty()) {
        const QTimeZone zone(tzid.toUtf8());
        if (zone.isValid())
            wall = q.toTimeZone(zone);
        else if (icaltimezone *builtin = icaltimezone_get_builtin_timezone(tzid.toUtf8().constData()))
            return icaltime_from_timet_with_zone(q.toSecsSinceEpoch(), 0, builtin);
    }
    t = icaltime_null_time();
    t.year = wall.date().year();
    t.month = wall.date().month();
    t.day = wall.date().day();
    t.hour = wall.time().hour();
    t.minute = wall.time().minute();
    t.second = wall.time().second();
    return t;
}

icaltimetype utcTime(const QDateTime &q)
{
    return icaltime_from_timet_with_zone(q.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
}

// A wall reading with no zone of its own (floating until a TZID names one).
icaltimetype wallTime(const QDate &day, const QTime &time)
{
    icaltimetype t = icaltime_null_time();
    t.year = day.year();
    t.month = day.month();
    t.day = day.day();
    t.hour = time.hour();
    t.minute = time.minute();
    t.second = time.second();
    return t;
}

icaltimetype dateOnly(int year, int month, int day)
{
    icaltimetype t = icaltime_null_date();
    t.year = year;
    t.month = month;
    t.day = day;
    return t;
}

void removeAll(icalcomponent *c, icalproperty_kind kind)
{
    while (icalproperty *p = icalcomponent_get_first_property(c, kind)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
}

void replace(icalcomponent *c, icalproperty_kind kind, icalproperty *with)
{
    removeAll(c, kind);
    if (with)
        icalcomponent_add_property(c, with);
}

// How a due date with a time of day, and the start that goes with it, are written.
struct TimedForm
{
    enum Kind { Zoned, Floating, Utc } kind = Utc;
    QTimeZone zone; // Zoned: the computer's zone
    QByteArray tzid; // Zoned: its name
    icalcomponent *description = nullptr; // Zoned: libical's VTIMEZONE of it (libical keeps it)
};

// A zone name as the zone database spells it ("America/New_York"); a rule ("EST5EDT,M3.2.0") or
// a path is none.
bool isZoneName(const QByteArray &id)
{
    if (id.isEmpty() || id.startsWith('/') || id.contains(".."))
        return false;
    return std::all_of(id.begin(), id.end(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '/' || ch == '_' ||
            ch == '-' || ch == '+' || ch == '.';
    });
}

// A single due date is a moment, in UTC: one reading for every reader, whatever the zone. A rule
// expands from its start in the start's own zone, so a repeating one is written in the computer's
// zone, named and described in the file, and every reader repeats it at the same wall time in
// every season; in UTC where that zone never changes its clocks, floating where no VTIMEZONE can be
// given for it. A floating time another program chose stays floating.
TimedForm timedForm(const QDateTime &moment, bool repeats, bool wasFloating)
{
    if (wasFloating)
        return {TimedForm::Floating, {}, {}, nullptr};
    if (!repeats)
        return {TimedForm::Utc, {}, {}, nullptr};
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // The wall time written is local: the zone named must be the one local times are read in.
    const int year = moment.date().year();
    bool agrees = zone.isValid();
    for (const QDateTime &at : {moment, QDateTime(QDate(year, 1, 1), QTime(12, 0)), QDateTime(QDate(year, 7, 1), QTime(12, 0))})
        agrees = agrees && zone.offsetFromUtc(at) == at.offsetFromUtc();
    if (agrees) {
        if (!zone.hasDaylightTime() && zone.offsetFromUtc(moment) == 0)
            return {TimedForm::Utc, {}, {}, nullptr};
        const QByteArray id = zone.id();
        if (isZoneName(id)) {
            if (icaltimezone *builtin = icaltimezone_get_builtin_timezone(id.constData())) {
                if (icalcomponent *description = icaltimezone_get_component(builtin))
                    return {TimedForm::Zoned, zone, id, description};
            }
        }
    }
    return {TimedForm::Floating, {}, {}, nullptr};
}

// `moment` as a time written in `form`.
icaltimetype inForm(const QDateTime &moment, const TimedForm &form)
{
    switch (form.kind) {
    case TimedForm::Zoned: {
        const QDateTime there = moment.toTimeZone(form.zone);
        return wallTime(there.date(), there.time());
    }
    case TimedForm::Floating: {
        const QDateTime here = moment.toLocalTime();
        return wallTime(here.date(), here.time());
    }
    case TimedForm::Utc:
        break;
    }
    return utcTime(moment);
}

// `p` with the zone of `form` named, for a time of day.
icalproperty *named(icalproperty *p, const icaltimetype &value, const TimedForm &form)
{
    if (form.kind == TimedForm::Zoned && !value.is_date)
        icalproperty_set_parameter(p, icalparameter_new_tzid(form.tzid.constData()));
    return p;
}

// The zones named (TZID) by the properties of `c` and of everything inside it.
void collectNamedZones(icalcomponent *c, QSet<QByteArray> &out)
{
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
        for (icalparameter *tz = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER); tz;
             tz = icalproperty_get_next_parameter(p, ICAL_TZID_PARAMETER))
            out.insert(QByteArray(icalparameter_get_tzid(tz)));
    }
    for (icalcomponent *child = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT)) {
        if (icalcomponent_isa(child) != ICAL_VTIMEZONE_COMPONENT)
            collectNamedZones(child, out);
    }
}

QByteArray zoneIdOf(icalcomponent *vtimezone)
{
    icalproperty *p = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
    return p ? QByteArray(icalproperty_get_tzid(p)) : QByteArray();
}

// Every zone the calendar's times name is described in it (a reader need not know the zone by its
// name), before the items that name it; the zone written is described from this computer's zone
// data, and a description nothing names any more goes.
void describeZones(icalcomponent *cal, const std::optional<TimedForm> &form)
{
    QList<icalcomponent *> descriptions;
    QList<icalcomponent *> others;
    for (icalcomponent *c = icalcomponent_get_first_component(cal, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(cal, ICAL_ANY_COMPONENT))
        (icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT ? descriptions : others).append(c);
    QSet<QByteArray> named;
    collectNamedZones(cal, named);
    const bool describing = form && form->kind == TimedForm::Zoned;
    for (icalcomponent *c : std::as_const(descriptions)) {
        const QByteArray id = zoneIdOf(c);
        if (!named.contains(id) || (describing && id == form->tzid)) {
            icalcomponent_remove_component(cal, c);
            icalcomponent_free(c);
        }
    }
    if (describing) {
        icalcomponent *own = icalcomponent_new_clone(form->description);
        if (icalproperty *p = icalcomponent_get_first_property(own, ICAL_TZID_PROPERTY))
            icalproperty_set_tzid(p, form->tzid.constData());
        icalcomponent_add_component(cal, own);
    }
    for (icalcomponent *c : std::as_const(others)) {
        icalcomponent_remove_component(cal, c);
        icalcomponent_add_component(cal, c);
    }
}

EventStore::Frequency frequencyOf(icalrecurrencetype_frequency f)
{
    switch (f) {
    case ICAL_DAILY_RECURRENCE:
        return EventStore::Frequency::Daily;
    case ICAL_WEEKLY_RECURRENCE:
        return EventStore::Frequency::Weekly;
    case ICAL_MONTHLY_RECURRENCE:
        return EventStore::Frequency::Monthly;
    case ICAL_YEARLY_RECURRENCE:
        return EventStore::Frequency::Yearly;
    default:
        return EventStore::Frequency::Other;
    }
}

bool isCancelled(icalcomponent *c)
{
    return icalcomponent_get_first_property(c, ICAL_STATUS_PROPERTY) && icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED;
}

bool sameMoment(const QDateTime &a, const QDateTime &b, bool dateOnlyMatch)
{
    return dateOnlyMatch ? a.date() == b.date() : a == b;
}

// The occurrences of one master event.
void expand(icalcomponent *master, const QList<icalcomponent *> &overrides, const QDateTime &start, const QDateTime &end,
            QList<EventStore::Event> &out)
{
    icalproperty *startProp = icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY);
    if (!startProp)
        return;
    const icaltimetype dtstart = icalcomponent_get_dtstart(master);
    const QString tzid = tzidOf(startProp);
    const QDateTime first = toQt(dtstart, tzid);
    if (!first.isValid())
        return;
    const bool allDay = dtstart.is_date;

    qint64 lengthMs = 0;
    qint64 lengthDays = allDay ? 1 : 0;
    if (icalproperty *endProp = icalcomponent_get_first_property(master, ICAL_DTEND_PROPERTY)) {
        const QDateTime e = toQt(icalcomponent_get_dtend(master), tzidOf(endProp));
        if (e.isValid()) {
            if (allDay)
                lengthDays = qMax<qint64>(1, first.date().daysTo(e.date()));
            else
                lengthMs = qMax<qint64>(0, first.msecsTo(e));
        }
    } else if (icalproperty *durProp = icalcomponent_get_first_property(master, ICAL_DURATION_PROPERTY)) {
        const qint64 secs = icaldurationtype_as_int(icalproperty_get_duration(durProp));
        if (allDay)
            lengthDays = qMax<qint64>(1, secs / 86400);
        else
            lengthMs = qMax<qint64>(0, secs * 1000);
    }
    auto endOf = [&](const QDateTime &s) { return allDay ? s.date().addDays(lengthDays).startOfDay() : s.addMSecs(lengthMs); };

    QList<std::pair<QDateTime, bool>> skipped; // moment, compare by day only
    for (icalproperty *p = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype t = icalproperty_get_exdate(p);
        skipped.append({toQt(t, tzidOf(p)), bool(t.is_date)});
    }
    for (icalcomponent *o : overrides) {
        icalproperty *rid = icalcomponent_get_first_property(o, ICAL_RECURRENCEID_PROPERTY);
        const icaltimetype t = icalcomponent_get_recurrenceid(o);
        skipped.append({toQt(t, tzidOf(rid)), bool(t.is_date)});
    }

    QList<QDateTime> starts;
    if (icalproperty *rule = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
        // Only the window is expanded: occurrences that end before it are skipped, with a
        // margin of two days for time zones and the event's own length.
        const qint64 lengthSeconds = allDay ? lengthDays * 86400 : lengthMs / 1000;
        const QDateTime from = start.addSecs(-qMin<qint64>(lengthSeconds, 400LL * 86400) - 2 * 86400);
        const icaltimetype fromIcal = sameKindAs(from, dtstart, tzid);
        const icaltimetype untilIcal = sameKindAs(end.addDays(2), dtstart, tzid);
        // A rule repeating within the day, without a count, is the same rule started a whole
        // number of its periods later: begin just before the window instead of walking years of
        // seconds. (A rule with a count must be walked from its first occurrence.)
        icaltimetype begin = dtstart;
        qint64 unit = 0;
        if (recurrence.freq == ICAL_SECONDLY_RECURRENCE)
            unit = 1;
        else if (recurrence.freq == ICAL_MINUTELY_RECURRENCE)
            unit = 60;
        else if (recurrence.freq == ICAL_HOURLY_RECURRENCE)
            unit = 3600;
        // Two hours before the window (a change of clocks at most) rather than two days: the
        // walk from there is second by second.
        const QDateTime near = start.addSecs(-qMin<qint64>(lengthSeconds, 400LL * 86400) - 2 * 3600);
        if (unit > 0 && recurrence.count == 0 && near > first) {
            const qint64 period = unit * qMax<qint64>(1, recurrence.interval);
            const qint64 skip = first.secsTo(near) / period * period;
            icaltime_adjust(&begin, int(skip / 86400), 0, 0, int(skip % 86400));
        }
        icalrecur_iterator *it = icalrecur_iterator_new(recurrence, begin);
        if (it) {
            for (int step = 0; step < kMaxOccurrenceSteps && starts.size() < kMaxOccurrencesPerItem; ++step) {
                icaltimetype next = icalrecur_iterator_next(it);
                if (icaltime_is_null_time(next))
                    break;
                next.zone = dtstart.zone;
                next.is_date = dtstart.is_date;
                if (icaltime_compare(next, untilIcal) > 0)
                    break;
                if (icaltime_compare(next, fromIcal) < 0)
                    continue;
                const QDateTime s = toQt(next, tzid);
                if (!s.isValid() || s >= end)
                    break;
                if (endOf(s) > start)
                    starts.append(s);
            }
            icalrecur_iterator_free(it);
        }
    } else {
        starts.append(first);
    }
    for (icalproperty *p = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype rd = icalproperty_get_rdate(p);
        if (starts.size() >= kMaxOccurrencesPerItem)
            break;
        const QDateTime s = toQt(rd.time, tzidOf(p));
        if (s.isValid() && !starts.contains(s))
            starts.append(s);
    }
    std::sort(starts.begin(), starts.end());

    const auto title = optionalText(icalcomponent_get_summary(master));
    for (const QDateTime &s : starts) {
        const bool skip = std::any_of(skipped.begin(), skipped.end(),
                                      [&](const auto &x) { return x.first.isValid() && sameMoment(x.first, s, x.second); });
        const QDateTime e = endOf(s);
        if (skip || !(s < end && e > start))
            continue;
        EventStore::Event ev;
        ev.title = title;
        ev.start = s;
        ev.end = e;
        ev.isAllDay = allDay;
        out.append(ev);
    }
}

void addSingle(icalcomponent *c, const QDateTime &start, const QDateTime &end, QList<EventStore::Event> &out)
{
    QList<EventStore::Event> one;
    // A moved occurrence is an event of its own, without repetition.
    Owned copy{icalcomponent_new_clone(c)};
    removeAll(copy.c, ICAL_RRULE_PROPERTY);
    removeAll(copy.c, ICAL_RDATE_PROPERTY);
    expand(copy.c, {}, start, end, one);
    out += one;
}

QList<EventStore::Event> eventsIn(icalcomponent *root, const QDateTime &start, const QDateTime &end)
{
    const auto all = components(root, ICAL_VEVENT_COMPONENT);
    QList<icalcomponent *> masters;
    QList<icalcomponent *> moved;
    for (icalcomponent *c : all) {
        if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
            moved.append(c);
        else
            masters.append(c);
    }
    QList<EventStore::Event> out;
    for (icalcomponent *m : masters) {
        if (isCancelled(m))
            continue;
        const QString id = text(icalcomponent_get_uid(m));
        QList<icalcomponent *> own;
        for (icalcomponent *o : moved)
            if (text(icalcomponent_get_uid(o)) == id)
                own.append(o);
        expand(m, own, start, end, out);
    }
    for (icalcomponent *o : moved)
        if (!isCancelled(o))
            addSingle(o, start, end, out);
    return out;
}

} // namespace

namespace IcalCodec {

Lock::Lock() : m_locker(&icalLock())
{
    prepare();
}

Kinds kinds(const QByteArray &text)
{
    const Lock lock;
    Owned root{parse(text)};
    const auto vevents = components(root.c, ICAL_VEVENT_COMPONENT);
    Kinds k;
    k.events = !vevents.isEmpty();
    k.todos = !components(root.c, ICAL_VTODO_COMPONENT).isEmpty();
    const bool repeats = std::any_of(vevents.begin(), vevents.end(), [](icalcomponent *c) {
        return icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY) || icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY);
    });
    if (!repeats) {
        k.bounded = true;
        const auto all = eventsIn(root.c, QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
                                  QDateTime(QDate(9999, 12, 31), QTime(0, 0), Qt::UTC));
        for (const auto &e : all) {
            if (!k.earliest.isValid() || e.start < k.earliest)
                k.earliest = e.start;
            if (!k.latest.isValid() || e.end > k.latest)
                k.latest = e.end;
        }
    }
    return k;
}

QString uid(const QByteArray &text)
{
    const Lock lock;
    Owned root{parse(text)};
    for (auto kind : {ICAL_VTODO_COMPONENT, ICAL_VEVENT_COMPONENT}) {
        const auto found = components(root.c, kind);
        if (!found.isEmpty())
            return ::text(icalcomponent_get_uid(found.first()));
    }
    return {};
}

QList<EventStore::Event> events(const QByteArray &text, const QDateTime &start, const QDateTime &end)
{
    const Lock lock;
    Owned root{parse(text)};
    return eventsIn(root.c, start, end);
}

std::optional<EventStore::Reminder> reminder(const QByteArray &text)
{
    const Lock lock;
    Owned root{parse(text)};
    const auto todos = components(root.c, ICAL_VTODO_COMPONENT);
    if (todos.isEmpty())
        return std::nullopt;
    icalcomponent *todo = todos.first();
    for (icalcomponent *c : todos) {
        if (!icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) {
            todo = c;
            break;
        }
    }

    EventStore::Reminder r;
    r.title = optionalText(icalcomponent_get_summary(todo));
    r.notes = optionalText(icalcomponent_get_description(todo));
    if (icalproperty *p = icalcomponent_get_first_property(todo, ICAL_PRIORITY_PROPERTY))
        r.priority = icalproperty_get_priority(p);

    QDateTime dueMoment;
    if (icalproperty *p = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY)) {
        const icaltimetype t = icalcomponent_get_due(todo);
        const QString tzid = tzidOf(p);
        if (!icaltime_is_null_time(t)) {
            if (t.is_date) {
                r.due = EventStore::DateComponents{t.year, t.month, t.day, std::nullopt, std::nullopt};
            } else if (isFloating(t, tzid)) {
                r.due = EventStore::DateComponents{t.year, t.month, t.day, t.hour, t.minute};
            } else {
                const QDateTime local = toQt(t, tzid).toLocalTime();
                if (local.isValid())
                    r.due = EventStore::DateComponents{local.date().year(), local.date().month(), local.date().day(),
                                                       local.time().hour(), local.time().minute()};
            }
            dueMoment = toQt(t, tzid);
        }
    }

    icalproperty *completed = icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY);
    const bool statusDone = icalcomponent_get_first_property(todo, ICAL_STATUS_PROPERTY) &&
        icalcomponent_get_status(todo) == ICAL_STATUS_COMPLETED;
    r.isCompleted = statusDone || completed;
    if (completed)
        r.completionDate = toQt(icalproperty_get_completed(completed), tzidOf(completed));

    for (icalproperty *p = icalcomponent_get_first_property(todo, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(todo, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype rule = icalproperty_get_rrule(p);
        r.recurrenceRules.append({frequencyOf(rule.freq), qMax<int>(1, rule.interval)});
    }

    QDateTime startMoment;
    if (icalproperty *p = icalcomponent_get_first_property(todo, ICAL_DTSTART_PROPERTY))
        startMoment = toQt(icalcomponent_get_dtstart(todo), tzidOf(p));
    for (icalcomponent *alarm = icalcomponent_get_first_component(todo, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(todo, ICAL_VALARM_COMPONENT)) {
        icalproperty *trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        QDateTime when;
        if (trigger) {
            const icaltriggertype t = icalproperty_get_trigger(trigger);
            if (!icaltime_is_null_time(t.time)) {
                when = toQt(t.time, tzidOf(trigger));
            } else {
                icalparameter *rel = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
                const bool fromEnd = rel && icalparameter_get_related(rel) == ICAL_RELATED_END;
                const QDateTime base = fromEnd || !startMoment.isValid() ? dueMoment : startMoment;
                if (base.isValid())
                    when = base.addSecs(icaldurationtype_as_int(t.duration));
            }
        }
        // An alert no moment can be given for (a relative one with nothing to count from) is
        // not one the reminder can ring.
        if (when.isValid())
            r.alarms.append(when);
    }

    if (icalproperty *p = icalcomponent_get_first_property(todo, ICAL_URL_PROPERTY))
        r.url = optionalText(icalproperty_get_url(p));
    return r;
}

QByteArray writeReminder(const QByteArray &existing, const EventStore::Reminder &r, const QString &uid, const QDateTime &now,
                         QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    // Checked before anything is built: a due date or an alert is written as given or not at all.
    if (r.due && !r.due->localDateTime().isValid())
        return fail(QStringLiteral("its due date isn't a date on the calendar."));
    for (const QDateTime &at : r.alarms)
        if (!at.isValid())
            return fail(QStringLiteral("its alert time isn't a time on the calendar."));

    const Lock lock;
    Owned root{parse(existing)};
    icalcomponent *cal = nullptr;
    if (root.c && icalcomponent_isa(root.c) == ICAL_VCALENDAR_COMPONENT)
        cal = root.c;
    else if (root.c && icalcomponent_isa(root.c) == ICAL_XROOT_COMPONENT)
        cal = icalcomponent_get_first_component(root.c, ICAL_VCALENDAR_COMPONENT);

    Owned fresh;
    if (!cal) {
        fresh.c = icalcomponent_new_vcalendar();
        cal = fresh.c;
        icalcomponent_add_property(cal, icalproperty_new_version("2.0"));
        icalcomponent_add_property(cal, icalproperty_new_prodid("-//Sarvel//Sarvel//EN"));
    }
    icalcomponent *todo = nullptr;
    for (icalcomponent *c = icalcomponent_get_first_component(cal, ICAL_VTODO_COMPONENT); c;
         c = icalcomponent_get_next_component(cal, ICAL_VTODO_COMPONENT)) {
        if (!icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) {
            todo = c;
            break;
        }
    }
    if (!todo) {
        todo = icalcomponent_new_vtodo();
        icalcomponent_add_property(todo, icalproperty_new_uid(uid.toUtf8().constData()));
        icalcomponent_add_property(todo, icalproperty_new_created(utcTime(now)));
        icalcomponent_add_component(cal, todo);
    }

    replace(todo, ICAL_DTSTAMP_PROPERTY, icalproperty_new_dtstamp(utcTime(now)));
    replace(todo, ICAL_LASTMODIFIED_PROPERTY, icalproperty_new_lastmodified(utcTime(now)));
    replace(todo, ICAL_SUMMARY_PROPERTY, r.title ? icalproperty_new_summary(r.title->toUtf8().constData()) : nullptr);
    replace(todo, ICAL_DESCRIPTION_PROPERTY, r.notes ? icalproperty_new_description(r.notes->toUtf8().constData()) : nullptr);
    replace(todo, ICAL_PRIORITY_PROPERTY, r.priority > 0 ? icalproperty_new_priority(r.priority) : nullptr);

    // Due: a day alone, or a time of day in the form `timedForm` gives. A wall time a clock change
    // skips is written as the moment it is read as (2:30 as 3:30): libical would read a skipped
    // time with the offset after the jump, an hour early.
    removeAll(todo, ICAL_DURATION_PROPERTY);
    const bool repeats = std::any_of(r.recurrenceRules.begin(), r.recurrenceRules.end(),
                                     [](const auto &rule) { return rule.frequency != EventStore::Frequency::Other; });
    std::optional<icaltimetype> due;
    std::optional<TimedForm> form;
    const QDateTime dueMoment = r.due ? r.due->localDateTime() : QDateTime();
    if (r.due) {
        if (r.due->hour) {
            icalproperty *old = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY);
            const icaltimetype was = old ? icalproperty_get_due(old) : icaltime_null_time();
            const bool wasFloating = !icaltime_is_null_time(was) && isFloating(was, tzidOf(old));
            form = timedForm(dueMoment, repeats, wasFloating);
            due = inForm(dueMoment, *form);
        } else {
            due = dateOnly(r.due->year, r.due->month, r.due->day);
        }
    }
    const TimedForm dueForm = form.value_or(TimedForm{});
    replace(todo, ICAL_DUE_PROPERTY, due ? named(icalproperty_new_due(*due), *due, dueForm) : nullptr);

    // A start that no longer fits the due date (other kind of value, or later) would make the
    // item invalid for other readers. One that fits is written in the due date's form at the
    // moment it names, so a rule repeats in the due date's zone.
    if (icalproperty *sp = icalcomponent_get_first_property(todo, ICAL_DTSTART_PROPERTY)) {
        const icaltimetype s = icalcomponent_get_dtstart(todo);
        const QDateTime startMoment = toQt(s, tzidOf(sp));
        const bool fits = due && s.is_date == due->is_date && startMoment.isValid() && startMoment <= dueMoment;
        if (!fits) {
            removeAll(todo, ICAL_DTSTART_PROPERTY);
        } else if (!due->is_date) {
            const icaltimetype start = inForm(startMoment, dueForm);
            replace(todo, ICAL_DTSTART_PROPERTY, named(icalproperty_new_dtstart(start), start, dueForm));
        }
    }

    removeAll(todo, ICAL_RRULE_PROPERTY);
    if (due && !r.recurrenceRules.isEmpty()) {
        // Repetition counts from the start; give it the due date when it has none.
        if (!icalcomponent_get_first_property(todo, ICAL_DTSTART_PROPERTY))
            icalcomponent_add_property(todo, named(icalproperty_new_dtstart(*due), *due, dueForm));
        for (const auto &rule : r.recurrenceRules) {
            icalrecurrencetype rec;
            icalrecurrencetype_clear(&rec);
            switch (rule.frequency) {
            case EventStore::Frequency::Daily:
                rec.freq = ICAL_DAILY_RECURRENCE;
                break;
            case EventStore::Frequency::Weekly:
                rec.freq = ICAL_WEEKLY_RECURRENCE;
                break;
            case EventStore::Frequency::Monthly:
                rec.freq = ICAL_MONTHLY_RECURRENCE;
                break;
            case EventStore::Frequency::Yearly:
                rec.freq = ICAL_YEARLY_RECURRENCE;
                break;
            case EventStore::Frequency::Other:
                continue;
            }
            rec.interval = short(qMax(1, rule.interval));
            icalcomponent_add_property(todo, icalproperty_new_rrule(rec));
        }
    }

    if (r.isCompleted) {
        replace(todo, ICAL_STATUS_PROPERTY, icalproperty_new_status(ICAL_STATUS_COMPLETED));
        const QDateTime at = r.completionDate.isValid() ? r.completionDate : now;
        replace(todo, ICAL_COMPLETED_PROPERTY, icalproperty_new_completed(utcTime(at)));
        replace(todo, ICAL_PERCENTCOMPLETE_PROPERTY, icalproperty_new_percentcomplete(100));
    } else {
        replace(todo, ICAL_STATUS_PROPERTY, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
        removeAll(todo, ICAL_COMPLETED_PROPERTY);
        removeAll(todo, ICAL_PERCENTCOMPLETE_PROPERTY);
    }

    while (icalcomponent *a = icalcomponent_get_first_component(todo, ICAL_VALARM_COMPONENT)) {
        icalcomponent_remove_component(todo, a);
        icalcomponent_free(a);
    }
    for (const QDateTime &at : r.alarms) {
        icalcomponent *alarm = icalcomponent_new_valarm();
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(alarm, icalproperty_new_description(r.title ? r.title->toUtf8().constData() : "Reminder"));
        icaltriggertype trigger;
        trigger.time = utcTime(at);
        trigger.duration = icaldurationtype_null_duration();
        icalproperty *tp = icalproperty_new_trigger(trigger);
        icalproperty_set_parameter(tp, icalparameter_new_value(ICAL_VALUE_DATETIME));
        icalcomponent_add_property(alarm, tp);
        icalcomponent_add_component(todo, alarm);
    }

    replace(todo, ICAL_URL_PROPERTY, r.url ? icalproperty_new_url(r.url->toUtf8().constData()) : nullptr);

    describeZones(cal, form);

    char *s = icalcomponent_as_ical_string_r(cal);
    QByteArray out(s ? s : "");
    icalmemory_free_buffer(s);
    return out;
}

QByteArray writeEvent(const EventStore::NewEvent &event, const QString &uid, const QDateTime &now)
{
    const Lock lock;
    Owned cal{icalcomponent_new_vcalendar()};
    icalcomponent_add_property(cal.c, icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.c, icalproperty_new_prodid("-//Sarvel//Sarvel//EN"));
    icalcomponent *ev = icalcomponent_new_vevent();
    icalcomponent_add_property(ev, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(ev, icalproperty_new_dtstamp(utcTime(now)));
    icalcomponent_add_property(ev, icalproperty_new_created(utcTime(now)));
    icalcomponent_add_property(ev, icalproperty_new_dtstart(utcTime(event.start)));
    icalcomponent_add_property(ev, icalproperty_new_dtend(utcTime(event.end)));
    icalcomponent_add_property(ev, icalproperty_new_summary(event.title.toUtf8().constData()));
    icalcomponent_add_component(cal.c, ev);
    char *s = icalcomponent_as_ical_string_r(cal.c);
    QByteArray out(s ? s : "");
    icalmemory_free_buffer(s);
    return out;
}

} // namespace IcalCodec
