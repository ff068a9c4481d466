#include "ScopedTimeZone.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "VdirEventStore.h"
#include "platform/IcalCodec.h"
#include "platform/WallTime.h"
#include "platform/Worker.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <libical/ical.h>

#include <future>

// Failed checks show moments as the time they name, with their offset.
static void PrintTo(const QDateTime &t, std::ostream *os)
{
    *os << (t.isValid() ? t.toString(Qt::ISODateWithMs).toStdString() : std::string("(invalid)"));
}

namespace {

struct IcalRoot
{
    icalcomponent *c = nullptr;
    ~IcalRoot()
    {
        if (c)
            icalcomponent_free(c);
    }
};

QByteArray unfoldedLines(const QByteArray &text)
{
    QByteArray t = text;
    return t.replace("\r\n ", "").replace("\r\n\t", "");
}

// The zones the file's times name (TZID=) that no VTIMEZONE of the file describes: a reader
// that knows no zone by its name must find each one in the file.
QStringList undescribedZones(const QByteArray &text)
{
    const QString t = QString::fromUtf8(unfoldedLines(text));
    QSet<QString> described;
    auto vtz = QRegularExpression(QStringLiteral("^TZID:([^\r\n]*)"), QRegularExpression::MultilineOption).globalMatch(t);
    while (vtz.hasNext())
        described.insert(vtz.next().captured(1));
    QStringList missing;
    auto used = QRegularExpression(QStringLiteral(";TZID=([^:;\r\n]*)")).globalMatch(t);
    while (used.hasNext()) {
        const QString id = used.next().captured(1);
        if (!described.contains(id) && !missing.contains(id))
            missing << id;
    }
    return missing;
}

// How many VTIMEZONE components the file holds.
int zoneCount(const QByteArray &text)
{
    return int(text.count("BEGIN:VTIMEZONE"));
}

// The start of the file's repeating to-do that falls on `day` of this computer's calendar, as
// another calendar program reads it from the file alone: the rule expanded from DTSTART in
// DTSTART's own zone, that zone taken from the file's VTIMEZONE and never from a zone database; a
// floating start is this computer's wall clock. Invalid when no occurrence falls on that day or
// the zone is not in the file.
QDateTime occurrenceOn(const QByteArray &text, const QDate &day)
{
    const IcalCodec::Lock lock;
    IcalRoot root{icalparser_parse_string(text.constData())};
    if (!root.c)
        return {};
    icalcomponent *todo = icalcomponent_get_first_component(root.c, ICAL_VTODO_COMPONENT);
    icalproperty *startProp = todo ? icalcomponent_get_first_property(todo, ICAL_DTSTART_PROPERTY) : nullptr;
    icalproperty *ruleProp = todo ? icalcomponent_get_first_property(todo, ICAL_RRULE_PROPERTY) : nullptr;
    if (!startProp || !ruleProp)
        return {};
    const icaltimetype start = icalproperty_get_dtstart(startProp);

    icaltimezone *zone = nullptr;
    bool ownZone = false;
    if (icaltime_is_utc(start)) {
        zone = icaltimezone_get_utc_timezone();
    } else if (icalparameter *tzid = icalproperty_get_first_parameter(startProp, ICAL_TZID_PARAMETER)) {
        const QByteArray id = icalparameter_get_tzid(tzid);
        for (icalcomponent *vtz = icalcomponent_get_first_component(root.c, ICAL_VTIMEZONE_COMPONENT); vtz;
             vtz = icalcomponent_get_next_component(root.c, ICAL_VTIMEZONE_COMPONENT)) {
            icalproperty *p = icalcomponent_get_first_property(vtz, ICAL_TZID_PROPERTY);
            if (p && id == icalproperty_get_tzid(p)) {
                zone = icaltimezone_new();
                ownZone = true;
                icaltimezone_set_component(zone, icalcomponent_new_clone(vtz));
                break;
            }
        }
        if (!zone)
            return {};
    }

    QDateTime found;
    icalrecur_iterator *it = icalrecur_iterator_new(icalproperty_get_rrule(ruleProp), start);
    for (int step = 0; it && step < 5000; ++step) {
        const icaltimetype next = icalrecur_iterator_next(it);
        if (icaltime_is_null_time(next))
            break;
        const QDateTime at = zone
            ? QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(next, zone), QTimeZone::utc())
            : WallTime::at(QDate(next.year, next.month, next.day), QTime(next.hour, next.minute, next.second));
        const QDate onThisComputer = at.toLocalTime().date();
        if (onThisComputer > day)
            break;
        if (onThisComputer == day) {
            found = at.toUTC();
            break;
        }
    }
    if (it)
        icalrecur_iterator_free(it);
    if (ownZone)
        icaltimezone_free(zone, 1);
    return found;
}

// libical's complaints about the text (it marks what it could not read with X-LIC-ERROR).
int icalErrors(const QByteArray &text)
{
    const IcalCodec::Lock lock;
    IcalRoot root{icalparser_parse_string(text.constData())};
    return root.c ? icalcomponent_count_errors(root.c) : -1;
}

EventStore::DateComponents dueAt(const QDate &day, const QTime &time)
{
    return {day.year(), day.month(), day.day(), time.hour(), time.minute()};
}

QDateTime utcAt(const QDate &day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute), QTimeZone::utc());
}

} // namespace

// Repeating reminders over the real folder store: a rule expands from the start in the start's own
// zone, so the wall time a student sets is the wall time of every later occurrence, in Sarvel and
// in every program that reads the file.
class VdirRepeatingReminders : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        store = std::make_unique<VdirEventStore>(prefs(), &Worker::background());
        store->setAuthorization(EventStore::EntityType::Reminder, EventStore::Authorization::FullAccess);
        ASSERT_TRUE(QDir().mkpath(listPath()));
        ASSERT_TRUE(writeFile(QDir(listPath()).filePath("displayname"), "School\n"));
    }
    void TearDown() override
    {
        store.reset();
        SarvelTest::TearDown();
    }

    QString listPath() const { return QDir(store->folder()).filePath("school"); }
    QByteArray fileOf(const QString &identifier) const { return readFile(QDir(store->folder()).filePath(identifier)); }

    // Saves a new reminder due at `time` on `day` in the computer's zone, repeating as `frequency`
    // says; gives its identifier.
    QString saveRepeating(const QString &title, const QDate &day, const QTime &time,
                          EventStore::Frequency frequency = EventStore::Frequency::Daily)
    {
        EventStore::Reminder r;
        r.calendarId = "school";
        r.title = title;
        r.due = dueAt(day, time);
        r.recurrenceRules = {{frequency, 1}};
        const auto error = store->saveReminder(r);
        EXPECT_FALSE(error.has_value()) << qPrintable(error ? error->description : QString());
        return r.identifier;
    }

    std::unique_ptr<VdirEventStore> store;
};

// Set in one season, read in the other: the same wall time, in the zone the computer was in. A
// zone with no clock changes is written in UTC; a zone this computer names only by a rule (no
// zone name libical can describe) keeps the wall clock as a floating time.
TEST_F(VdirRepeatingReminders, ARepeatingReminderKeepsItsWallTimeInEverySeason)
{
    using F = EventStore::Frequency;
    const struct
    {
        const char *zone;
        QDate set;
        QTime at;
        F frequency;
        QDate later;
        QByteArray written; // the due line, up to its value's end
    } cases[] = {
        {"America/New_York", {2026, 1, 15}, {9, 0}, F::Daily, {2026, 7, 15}, "DUE;TZID=America/New_York:20260115T090000\r\n"},
        {"America/New_York", {2026, 1, 15}, {9, 0}, F::Daily, {2026, 3, 8}, "DUE;TZID=America/New_York:20260115T090000\r\n"},
        {"America/New_York", {2026, 1, 15}, {9, 0}, F::Weekly, {2026, 7, 16}, "DUE;TZID=America/New_York:20260115T090000\r\n"},
        {"America/New_York", {2026, 1, 15}, {9, 0}, F::Monthly, {2026, 7, 15}, "DUE;TZID=America/New_York:20260115T090000\r\n"},
        {"America/New_York", {2026, 7, 1}, {18, 30}, F::Daily, {2026, 12, 1}, "DUE;TZID=America/New_York:20260701T183000\r\n"},
        {"Europe/Berlin", {2026, 1, 15}, {9, 0}, F::Daily, {2026, 7, 15}, "DUE;TZID=Europe/Berlin:20260115T090000\r\n"},
        {"Australia/Lord_Howe", {2026, 1, 15}, {9, 0}, F::Daily, {2026, 7, 15}, "DUE;TZID=Australia/Lord_Howe:20260115T090000\r\n"},
        {"Etc/UTC", {2026, 1, 15}, {9, 0}, F::Daily, {2026, 7, 15}, "DUE:20260115T090000Z\r\n"},
        {"EST5EDT,M3.2.0,M11.1.0", {2026, 1, 15}, {9, 0}, F::Daily, {2026, 7, 15}, "DUE:20260115T090000\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.later.toString(Qt::ISODate).toStdString());
        ScopedTimeZone zone(c.zone);
        const QString id = saveRepeating("Water the plants", c.set, c.at, c.frequency);
        ASSERT_FALSE(id.isEmpty());
        const QByteArray text = fileOf(id);
        EXPECT_TRUE(text.contains(c.written)) << text.constData();
        // The rule counts from a start written the same way as the due date.
        EXPECT_TRUE(text.contains("DTSTART" + c.written.mid(3))) << text.constData();
        EXPECT_EQ(undescribedZones(text), QStringList()) << text.constData();
        EXPECT_EQ(icalErrors(text), 0) << text.constData();

        EXPECT_EQ(occurrenceOn(text, c.set), WallTime::at(c.set, c.at).toUTC());
        EXPECT_EQ(occurrenceOn(text, c.later), WallTime::at(c.later, c.at).toUTC()) << text.constData();
        const auto back = store->reminder(id);
        ASSERT_TRUE(back && back->due);
        EXPECT_EQ(*back->due, dueAt(c.set, c.at));
    }
}

// A single due date stays a moment in UTC, read the same by every reader in every zone; giving it a
// repeat writes it, and the start its rule counts from, in the computer's zone with that zone's
// description, and taking the repeat away again leaves no description behind. The due date reads the
// same throughout.
TEST_F(VdirRepeatingReminders, OnlyARepeatingDueDateNamesTheZone)
{
    ScopedTimeZone zone("America/New_York");
    EventStore::Reminder r;
    r.calendarId = "school";
    r.title = "Library books";
    r.due = dueAt(QDate(2026, 1, 15), QTime(9, 0));
    const struct
    {
        QList<EventStore::RecurrenceRule> rules;
        QByteArray due, start;
        int zones;
    } steps[] = {
        {{}, "DUE:20260115T140000Z\r\n", {}, 0},
        {{{EventStore::Frequency::Weekly, 1}},
         "DUE;TZID=America/New_York:20260115T090000\r\n",
         "DTSTART;TZID=America/New_York:20260115T090000\r\n",
         1},
        {{}, "DUE:20260115T140000Z\r\n", "DTSTART:20260115T140000Z\r\n", 0},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.due.toStdString());
        r.recurrenceRules = step.rules;
        ASSERT_FALSE(store->saveReminder(r).has_value());
        const QByteArray text = fileOf(r.identifier);
        EXPECT_TRUE(text.contains(step.due)) << text.constData();
        if (step.start.isEmpty()) {
            EXPECT_FALSE(text.contains("DTSTART")) << text.constData();
        } else {
            EXPECT_TRUE(text.contains(step.start)) << text.constData();
        }
        EXPECT_EQ(zoneCount(text), step.zones) << text.constData();
        EXPECT_EQ(undescribedZones(text), QStringList());
        EXPECT_EQ(*store->reminder(r.identifier)->due, *r.due);
    }
}

// 2:30 on the night the clocks go forward is read as the wall-time reading reads it, with the offset
// before the jump: 3:30, by Sarvel and by a reader of the file alike (it is written as 3:30, since
// libical would read a skipped time an hour early), and the rule repeats at 3:30. The hour the clocks
// go back is its first pass for Sarvel, as RFC 5545 reads it (libical 3.0 takes the second); the
// next day every reader has the time set.
TEST_F(VdirRepeatingReminders, TheHoursTheClocksSkipOrRepeatReadAsWallTimeReadsThem)
{
    const struct
    {
        const char *zone;
        QDate day;
        QTime at;
        QByteArray written;
        QTime nextDay;
        bool skipped;
    } cases[] = {
        {"America/New_York", {2026, 3, 8}, {2, 30}, "DUE;TZID=America/New_York:20260308T033000\r\n", {3, 30}, true},
        {"Europe/Berlin", {2026, 3, 29}, {2, 0}, "DUE;TZID=Europe/Berlin:20260329T030000\r\n", {3, 0}, true},
        {"America/New_York", {2026, 11, 1}, {1, 30}, "DUE;TZID=America/New_York:20261101T013000\r\n", {1, 30}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.day.toString(Qt::ISODate).toStdString());
        ScopedTimeZone zone(c.zone);
        const QString id = saveRepeating("Night train", c.day, c.at);
        const QByteArray text = fileOf(id);
        EXPECT_TRUE(text.contains(c.written)) << text.constData();

        const QDateTime thatNight = WallTime::at(c.day, c.at);
        const auto back = store->reminder(id);
        ASSERT_TRUE(back && back->due);
        EXPECT_EQ(back->due->localDateTime(), thatNight);
        if (c.skipped) {
            EXPECT_EQ(occurrenceOn(text, c.day), thatNight.toUTC());
        }
        const QDate next = c.day.addDays(1);
        EXPECT_EQ(occurrenceOn(text, next), WallTime::at(next, c.nextDay).toUTC());
    }
}

// The computer moves from New York to Berlin while Sarvel runs. A reminder keeps the moment it was
// given (9:00 in New York reads 15:00 in Berlin, and so does its alert) until the student saves it
// again; from then on it repeats at the Berlin wall time it was saved with.
TEST_F(VdirRepeatingReminders, AfterAMoveAReminderKeepsItsMomentUntilItIsSavedInTheNewZone)
{
    ScopedTimeZone zone("America/New_York");
    const QDate set(2026, 1, 15);
    const QDate july(2026, 7, 15);
    EventStore::Reminder r;
    r.calendarId = "school";
    r.title = "Call home";
    r.due = dueAt(set, QTime(9, 0));
    r.recurrenceRules = {{EventStore::Frequency::Daily, 1}};
    r.alarms = {r.due->localDateTime()};
    ASSERT_FALSE(store->saveReminder(r).has_value());
    const QByteArray before = fileOf(r.identifier);

    zone.set("Europe/Berlin");
    auto moved = store->reminder(r.identifier);
    ASSERT_TRUE(moved && moved->due);
    EXPECT_EQ(*moved->due, dueAt(set, QTime(15, 0)));
    ASSERT_EQ(moved->alarms.size(), 1);
    EXPECT_EQ(moved->alarms[0], moved->due->localDateTime());
    EXPECT_EQ(occurrenceOn(before, july), utcAt(july, 13)); // 9:00 in New York
    EXPECT_EQ(fileOf(r.identifier), before);

    // Saved in Berlin (only its title changed): the same moment, now in Berlin's zone, and no
    // description of a zone nothing names any more.
    moved->title = "Call home (Sunday)";
    ASSERT_FALSE(store->saveReminder(*moved).has_value());
    const QByteArray saved = fileOf(r.identifier);
    EXPECT_TRUE(saved.contains("DUE;TZID=Europe/Berlin:20260115T150000\r\n")) << saved.constData();
    EXPECT_FALSE(saved.contains("America/New_York")) << saved.constData();
    EXPECT_EQ(zoneCount(saved), 1);
    EXPECT_EQ(undescribedZones(saved), QStringList());
    EXPECT_EQ(occurrenceOn(saved, july), WallTime::at(july, QTime(15, 0)).toUTC());
    EXPECT_EQ(store->reminder(r.identifier)->alarms, moved->alarms);

    // Set to 9:00 there: 9:00 in Berlin in every season.
    moved->due = dueAt(set, QTime(9, 0));
    ASSERT_FALSE(store->saveReminder(*moved).has_value());
    const QByteArray reset = fileOf(r.identifier);
    EXPECT_EQ(occurrenceOn(reset, set), WallTime::at(set, QTime(9, 0)).toUTC());
    EXPECT_EQ(occurrenceOn(reset, july), WallTime::at(july, QTime(9, 0)).toUTC());
    EXPECT_EQ(occurrenceOn(reset, july), utcAt(july, 7));
}

// Files already on disk are read as they are written and left untouched by reading. A repeating
// reminder an earlier version saved in UTC keeps the UTC rule it names (10:00 in a New York summer)
// until the student saves it; then it is written in the computer's zone, its start kept at the
// same moment. A floating time another program wrote stays floating.
TEST_F(VdirRepeatingReminders, FilesOnDiskReadAsWrittenAndAreMendedWhenSaved)
{
    ScopedTimeZone zone("America/New_York");
    const auto todo = [](const QByteArray &start, const QByteArray &due) {
        return QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Sarvel//Sarvel//EN\r\nBEGIN:VTODO\r\n"
                          "UID:kept-uid\r\nDTSTAMP:20260101T120000Z\r\nSUMMARY:Stretch\r\nDTSTART") +
            start + "\r\nDUE" + due + "\r\nRRULE:FREQ=DAILY\r\nX-OTHER-TOOL-FLAG:keep-me\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    };
    const QDate january(2026, 1, 15);
    const QDate july(2026, 7, 15);
    const struct
    {
        const char *name;
        QByteArray text;
        EventStore::DateComponents due; // as Sarvel reads it in New York
        QDateTime julyBefore, julyAfter; // the July occurrence's start, before and after saving
        QByteArray startAfter, dueAfter;
    } cases[] = {
        {"saved in UTC by an earlier version", todo(":20260115T140000Z", ":20260115T140000Z"), dueAt(january, QTime(9, 0)),
         utcAt(july, 14), utcAt(july, 13), "DTSTART;TZID=America/New_York:20260115T090000\r\n",
         "DUE;TZID=America/New_York:20260115T090000\r\n"},
        {"a start an hour before the due date, in UTC", todo(":20260115T130000Z", ":20260115T140000Z"),
         dueAt(january, QTime(9, 0)), utcAt(july, 13), utcAt(july, 12), "DTSTART;TZID=America/New_York:20260115T080000\r\n",
         "DUE;TZID=America/New_York:20260115T090000\r\n"},
        {"floating, by another program", todo(":20260115T073000", ":20260115T073000"), dueAt(january, QTime(7, 30)),
         utcAt(july, 11, 30), utcAt(july, 11, 30), "DTSTART:20260115T073000\r\n", "DUE:20260115T073000\r\n"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QStringLiteral("old-%1.ics").arg(++n);
        ASSERT_TRUE(writeFile(QDir(listPath()).filePath(file), c.text));
        const QString id = "school/" + file;

        auto r = store->reminder(id);
        ASSERT_TRUE(r && r->due);
        EXPECT_EQ(*r->due, c.due);
        EXPECT_EQ(occurrenceOn(c.text, july), c.julyBefore);
        std::promise<void> fetched;
        store->fetchIncompleteReminders([&](auto) { fetched.set_value(); });
        ASSERT_EQ(fetched.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(fileOf(id), c.text);

        r->title = "Stretch for ten minutes";
        ASSERT_FALSE(store->saveReminder(*r).has_value());
        const QByteArray saved = fileOf(id);
        EXPECT_TRUE(saved.contains(c.startAfter)) << saved.constData();
        EXPECT_TRUE(saved.contains(c.dueAfter)) << saved.constData();
        EXPECT_TRUE(saved.contains("X-OTHER-TOOL-FLAG:keep-me"));
        EXPECT_TRUE(saved.contains("UID:kept-uid"));
        EXPECT_EQ(undescribedZones(saved), QStringList()) << saved.constData();
        EXPECT_EQ(occurrenceOn(saved, july), c.julyAfter) << saved.constData();
        EXPECT_EQ(*store->reminder(id)->due, c.due);
    }
}

// What Sarvel writes is read by libical without a complaint, written out again by libical, and read
// back by Sarvel with every field as it was; saving that copy again keeps one description of the
// zone, placed before the to-do that names it.
TEST_F(VdirRepeatingReminders, WhatWeWriteSurvivesLibicalAndComesBack)
{
    ScopedTimeZone zone("America/New_York");
    EventStore::Reminder r;
    r.calendarId = "school";
    r.title = QStringLiteral("Revise, then rest 🌙");
    r.notes = "Chapters 3–5";
    r.priority = 5;
    r.due = dueAt(QDate(2026, 2, 26), QTime(18, 30));
    r.recurrenceRules = {{EventStore::Frequency::Weekly, 1}};
    r.alarms = {r.due->localDateTime().addSecs(-15 * 60)};
    r.url = "https://school.example/revise";
    ASSERT_FALSE(store->saveReminder(r).has_value());
    const QByteArray text = fileOf(r.identifier);
    EXPECT_EQ(icalErrors(text), 0) << text.constData();
    EXPECT_LT(text.indexOf("BEGIN:VTIMEZONE"), text.indexOf("BEGIN:VTODO")) << text.constData();

    QByteArray again;
    {
        const IcalCodec::Lock lock;
        IcalRoot root{icalparser_parse_string(text.constData())};
        ASSERT_TRUE(root.c);
        char *s = icalcomponent_as_ical_string_r(root.c);
        again = s;
        icalmemory_free_buffer(s);
    }
    ASSERT_TRUE(writeFile(QDir(listPath()).filePath("again.ics"), again));
    auto back = store->reminder("school/again.ics");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, r.title);
    EXPECT_EQ(back->notes, r.notes);
    EXPECT_EQ(back->priority, r.priority);
    EXPECT_EQ(back->due, r.due);
    EXPECT_EQ(back->recurrenceRules, r.recurrenceRules);
    EXPECT_EQ(back->alarms, r.alarms);
    EXPECT_EQ(back->url, r.url);
    const QDate summer(2026, 7, 2); // a Thursday, like the first
    EXPECT_EQ(occurrenceOn(again, summer), WallTime::at(summer, QTime(18, 30)).toUTC());

    ASSERT_FALSE(store->saveReminder(*back).has_value());
    const QByteArray resaved = fileOf("school/again.ics");
    EXPECT_EQ(zoneCount(resaved), 1) << resaved.constData();
    EXPECT_EQ(icalErrors(resaved), 0) << resaved.constData();
    EXPECT_LT(resaved.indexOf("BEGIN:VTIMEZONE"), resaved.indexOf("BEGIN:VTODO")) << resaved.constData();
    EXPECT_EQ(occurrenceOn(resaved, summer), WallTime::at(summer, QTime(18, 30)).toUTC());
}
