/*
 * Exercises an event store that keeps calendars and to-do lists as folders of .ics files. The
 * tests put raw iCalendar text on disk, call the store, and check its answers or the bytes it
 * leaves behind. The fixture gives each test one store with full access, and its helpers address a
 * file by folder and file name, the two parts the store joins with a slash into an identifier.
 * Edits made behind the store's back are noticed later, so tests wait for its changed signal
 * before asking again. The last two tests hook into the folder readings to check which thread they
 * run on and how they mix with the store's own writes.
 */
#include "TestEnvironment.h"

#include "VdirEventStore.h"
#include "platform/Worker.h"

#include <QDir>
#include <QMap>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimeZone>
#include <QTimer>

#include <atomic>
#include <future>

namespace {

// Items as other calendar and to-do programs write them (CRLF, folded lines, time zones,
// properties we do not know).
const char *kWeeklyLecture = "BEGIN:VCALENDAR\r\n"
                             "VERSION:2.0\r\n"
                             "PRODID:-//Another Calendar//EN\r\n"
                             "BEGIN:VEVENT\r\n"
                             "UID:lecture-1@example.org\r\n"
                             "DTSTAMP:20251201T080000Z\r\n"
                             "DTSTART;TZID=Europe/Berlin:20260105T100000\r\n"
                             "DTEND;TZID=Europe/Berlin:20260105T113000\r\n"
                             "RRULE:FREQ=DAILY;COUNT=10\r\n"
                             "EXDATE;TZID=Europe/Berlin:20260107T100000\r\n"
                             "SUMMARY:Linear alge\r\n"
                             " bra\r\n"
                             "X-OTHER-TOOL-COLOUR:teal\r\n"
                             "END:VEVENT\r\n"
                             "BEGIN:VEVENT\r\n"
                             "UID:lecture-1@example.org\r\n"
                             "DTSTAMP:20251201T080000Z\r\n"
                             "RECURRENCE-ID;TZID=Europe/Berlin:20260108T100000\r\n"
                             "DTSTART;TZID=Europe/Berlin:20260108T150000\r\n"
                             "DTEND;TZID=Europe/Berlin:20260108T163000\r\n"
                             "SUMMARY:Linear algebra (moved)\r\n"
                             "END:VEVENT\r\n"
                             "END:VCALENDAR\r\n";

// It has neither DTEND nor SUMMARY, so the store must work out a one-day length itself and report
// the title as absent instead of empty. The date 20260106 occurs once, which lets a test move the
// event by replacing that text.
const char *kAllDay = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\n"
                      "BEGIN:VEVENT\r\nUID:exam-day\r\nDTSTAMP:20251201T080000Z\r\n"
                      "DTSTART;VALUE=DATE:20260106\r\n"
                      "END:VEVENT\r\nEND:VCALENDAR\r\n";

// Mixes fields the store understands with ones it must carry along untouched (CATEGORIES, the X-
// property). The comma in the notes is escaped, and the alarm is relative: 15 minutes before a due
// time of 16:00 UTC is 15:45 UTC. The alarm has a DESCRIPTION of its own, so a check that the
// notes are gone has to look for their text and not just for the property name.
const char *kToDo = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//A To-do Tool//EN\r\n"
                    "BEGIN:VTODO\r\n"
                    "UID:essay-42\r\n"
                    "DTSTAMP:20260101T090000Z\r\n"
                    "SUMMARY:Essay draft\r\n"
                    "DESCRIPTION:Two pages\\, cite sources\r\n"
                    "PRIORITY:1\r\n"
                    "DUE:20260110T160000Z\r\n"
                    "RRULE:FREQ=WEEKLY;INTERVAL=2\r\n"
                    "URL:https://school.example/essay\r\n"
                    "CATEGORIES:school\r\n"
                    "X-OTHER-TOOL-FLAG:keep-me\r\n"
                    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Essay\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
                    "END:VTODO\r\nEND:VCALENDAR\r\n";

// Due on a day without a time, and completed at 12:00 UTC on 8 January, which lies between the two
// cut-off dates used by the test of completed reminders.
const char *kDoneDateOnly = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\n"
                            "BEGIN:VTODO\r\nUID:done-1\r\nDTSTAMP:20260101T090000Z\r\n"
                            "SUMMARY:Return books\r\n"
                            "DUE;VALUE=DATE:20260108\r\n"
                            "STATUS:COMPLETED\r\nCOMPLETED:20260108T120000Z\r\nPERCENT-COMPLETE:100\r\n"
                            "END:VTODO\r\nEND:VCALENDAR\r\n";

// The due time has neither a Z nor a TZID, so it names no zone at all. SUMMARY is left out as
// well, to give a reminder without a title.
const char *kFloating = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\n"
                        "BEGIN:VTODO\r\nUID:floating-1\r\nDTSTAMP:20260101T090000Z\r\n"
                        "DUE:20260109T073000\r\n"
                        "END:VTODO\r\nEND:VCALENDAR\r\n";

// A moment in January 2026 on the Berlin clock. Berlin is then one hour ahead of UTC, so berlin(5,
// 10) equals 09:00 UTC on the 5th. QDateTime compares moments, so the results match whatever zone
// the store returns.
QDateTime berlin(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 1, day), QTime(hour, minute), QTimeZone("Europe/Berlin"));
}

// Turns a completion callback into a return value. It blocks this thread without running its event
// loop, so the completion has to be called on another thread or before fetch returns; one queued
// to this thread would only run into the time limit.
QList<EventStore::Reminder> waitFor(std::function<void(EventStore::RemindersCompletion)> fetch)
{
    std::promise<QList<EventStore::Reminder>> done;
    auto answer = done.get_future();
    fetch([&done](std::optional<QList<EventStore::Reminder>> r) { done.set_value(r.value_or(QList<EventStore::Reminder>())); });
    // No answer within ten seconds gives an empty list, as does a completion called with nullopt.
    // A test that expects an empty list therefore can't tell these cases apart, while one that
    // expects entries fails on them.
    if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return {};
    return answer.get();
}

} // namespace

// Gives each test its own store over a folder below the test's root. Collections have to be made
// before files are written into them, since write() creates no folders.
class VdirEventStoreTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        store = std::make_unique<VdirEventStore>(prefs(), &Worker::background());
        // Access is given outright so that no test has to pass through the consent prompt. It is
        // kept with the preferences, so a second store built on the same prefs() starts with it
        // too; the consent test has to set it back to NotDetermined first.
        store->setAuthorization(EventStore::EntityType::Event, EventStore::Authorization::FullAccess);
        store->setAuthorization(EventStore::EntityType::Reminder, EventStore::Authorization::FullAccess);
    }
    void TearDown() override
    {
        // The store was handed prefs(), so it goes before the base fixture takes down what it set
        // up.
        store.reset();
        SarvelTest::TearDown();
    }

    // Asks the store for its folder on each call, so the helpers follow the setting if a test
    // changes it.
    QString collectionPath(const QString &id) const { return QDir(store->folder()).filePath(id); }

    // Title and colour are small files beside the items, as the vdir layout has them. An empty
    // argument writes no file, which is how a test gets a collection without a name or colour of
    // its own.
    void makeCollection(const QString &id, const QByteArray &title = {}, const QByteArray &color = {})
    {
        ASSERT_TRUE(QDir().mkpath(collectionPath(id)));
        if (!title.isEmpty())
            write(id, "displayname", title);
        if (!color.isEmpty())
            write(id, "color", color);
    }

    // QSaveFile writes to a temporary file and renames it on commit, so a reading made meanwhile
    // never meets half an item. A failed ASSERT here leaves only this helper; the test itself goes
    // on, with the failure recorded.
    void write(const QString &collection, const QString &file, const QByteArray &bytes)
    {
        QSaveFile f(QDir(collectionPath(collection)).filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        ASSERT_TRUE(f.commit());
    }

    // A file that can't be opened reads as empty. A check that some text is absent would then pass
    // by itself, so it needs a check beside it that other text is present.
    QByteArray read(const QString &collection, const QString &file) const
    {
        QFile f(QDir(collectionPath(collection)).filePath(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<VdirEventStore> store;
};

TEST_F(VdirEventStoreTest, FolderIsASettingUnderTheUsersDataLocation)
{
    EXPECT_EQ(store->folder(), QDir(root()).filePath("data/calendars"));
    // The same store has to follow the new value, which shows that the folder is looked up when
    // asked for and not fixed when the store is made.
    prefs()->setValue(VdirEventStore::folderKey, QDir(root()).filePath("synced/cal"));
    EXPECT_EQ(store->folder(), QDir(root()).filePath("synced/cal"));
}

TEST_F(VdirEventStoreTest, CollectionsGiveTitlesColoursAndKinds)
{
    // The line ends after the title and the colour must not become part of the values.
    makeCollection("uni", "University\n", "#1E90FF\n");
    write("uni", "lecture.ics", kWeeklyLecture);
    // With eight digits the last pair is the opacity: ff 00 00 80 is red at 0x80. The six-digit
    // colour above comes out with 255.
    makeCollection("todo", "To do", "#ff000080");
    write("todo", "essay.ics", kToDo);
    makeCollection("fresh");
    // A folder whose name starts with a dot must appear in neither list, even though it has a
    // title.
    makeCollection(".hidden", "Hidden");

    const auto cals = store->calendars(EventStore::EntityType::Event);
    const auto lists = store->calendars(EventStore::EntityType::Reminder);
    QStringList calIds, listIds;
    for (const auto &c : cals)
        calIds << c.id;
    for (const auto &c : lists)
        listIds << c.id;
    // An empty folder is offered as both.
    EXPECT_EQ(calIds, (QStringList{"fresh", "uni"}));
    EXPECT_EQ(listIds, (QStringList{"fresh", "todo"}));

    EXPECT_EQ(cals[1].title, "University");
    EXPECT_EQ(cals[1].color, (EventStore::Rgba{0x1e, 0x90, 0xff, 255}));
    EXPECT_EQ(lists[1].color, (EventStore::Rgba{255, 0, 0, 0x80}));
    // Without a displayname file the folder's name serves as the title.
    EXPECT_EQ(cals[0].title, "fresh");
    EXPECT_FALSE(cals[0].color.has_value());
    EXPECT_EQ(cals[0].sourceId, VdirEventStore::localSourceId);
}

TEST_F(VdirEventStoreTest, RepeatingEventGivesOneEntryPerOccurrenceWithExceptionsApplied)
{
    makeCollection("uni", "University");
    write("uni", "lecture.ics", kWeeklyLecture);
    // The window runs from Monday the 5th up to, but not including, the 12th. Ten daily lectures
    // cover the 5th to the 14th, so seven fall inside, and the excluded 7th leaves six.
    const QDateTime from(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC);
    const auto events = store->events(from, from.addDays(7));

    QList<QDateTime> starts;
    for (const auto &e : events) {
        starts << e.start;
        // Occurrences share the identifier of their file, so it can't tell one from another; only
        // the start does.
        EXPECT_EQ(e.identifier, "uni/lecture.ics");
        EXPECT_EQ(e.calendar.title, "University");
        EXPECT_FALSE(e.isAllDay);
    }
    // Sorted here so that the test doesn't depend on the order in which the store returns
    // occurrences.
    std::sort(starts.begin(), starts.end());
    // The 7th is excluded, the 8th moved to the afternoon.
    EXPECT_EQ(starts,
              (QList<QDateTime>{berlin(5, 10), berlin(6, 10), berlin(8, 15), berlin(9, 10), berlin(10, 10), berlin(11, 10)}));
    for (const auto &e : events) {
        if (e.start == berlin(8, 15)) {
            EXPECT_EQ(e.title, QStringLiteral("Linear algebra (moved)"));
            EXPECT_EQ(e.end, berlin(8, 16, 30));
        } else {
            // The title is folded in the file as "alge", a line break, a space and "bra".
            // Unfolding must drop both the break and the space, or the word would be split.
            EXPECT_EQ(e.title, QStringLiteral("Linear algebra"));
            EXPECT_EQ(e.start.secsTo(e.end), 90 * 60);
        }
    }
}

TEST_F(VdirEventStoreTest, LongRunningRepeatsAreExpandedInsideTheWindowOnly)
{
    makeCollection("uni", "University");
    // The start argument brings its own separator, ":" for a plain value or ";TZID=...:" for a
    // zoned one, because it is joined directly to DTSTART. The uid also serves as the summary, so
    // the results can be grouped by title.
    auto item = [](const char *uid, const char *start, const char *rule) {
        return QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\nBEGIN:VEVENT\r\nUID:") + uid +
            "\r\nDTSTAMP:20200101T000000Z\r\nDTSTART" + start + "\r\nDURATION:PT1S\r\nRRULE:" + rule + "\r\nSUMMARY:" + uid +
            "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    };
    // Began years before the window: the window still shows its occurrences.
    write("uni", "daily.ics", item("daily", ":20010101T090000Z", "FREQ=DAILY"));
    write("uni", "zoned.ics", item("zoned", ";TZID=Europe/Berlin:20100104T100000", "FREQ=WEEKLY;BYDAY=MO"));
    // Every second since 2020: bounded to a few hundred occurrences of the window.
    write("uni", "secondly.ics", item("secondly", ":20200101T000000Z", "FREQ=SECONDLY"));
    const QDateTime from(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC);
    const auto events = store->events(from, from.addDays(7));

    QMap<QString, QList<QDateTime>> byTitle;
    for (const auto &e : events)
        byTitle[e.title.value_or(QString())].append(e.start);
    ASSERT_EQ(byTitle.value("daily").size(), 7);
    EXPECT_EQ(*std::min_element(byTitle["daily"].begin(), byTitle["daily"].end()),
              QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC));
    // Only one Monday fits: the next lecture, on the 12th at 10:00 in Berlin, is 09:00 UTC, after
    // the window has closed at midnight UTC.
    EXPECT_EQ(byTitle.value("zoned"), (QList<QDateTime>{berlin(5, 10)}));
    const auto &secondly = byTitle["secondly"];
    EXPECT_FALSE(secondly.isEmpty());
    // A week has 604,800 seconds, so without a limit this one small file would give that many
    // entries.
    EXPECT_LE(secondly.size(), 500);
    // Each occurrence lasts one second, so one that starts a second before the window ends exactly
    // at its edge. The check allows for it.
    for (const QDateTime &s : secondly)
        EXPECT_TRUE(s >= from.addSecs(-1) && s < from.addDays(7));
}

TEST_F(VdirEventStoreTest, EventsAreReadOnAWorkerAndTheFirstReadingNeverOnThisThread)
{
    makeCollection("uni", "University");
    write("uni", "lecture.ics", kWeeklyLecture);
    makeCollection("home", "Home");
    write("home", "exam.ics", kAllDay);
    const QDateTime from(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC);

    // A store made when access is already given reads the folder on a worker first.
    auto fresh = std::make_unique<VdirEventStore>(prefs(), &Worker::background());
    // No event loop has run since the store was made, so it can't have heard from its worker yet.
    // The wait below runs the loop until the first reading is announced.
    EXPECT_FALSE(fresh->isReady());
    QSignalSpy ready(fresh.get(), &EventStore::changed);
    ASSERT_TRUE(ready.wait(10000));
    EXPECT_TRUE(fresh->isReady());

    std::promise<std::pair<QList<EventStore::Event>, bool>> answer;
    fresh->fetchEvents(from, from.addDays(7), [&answer](QList<EventStore::Event> events) {
        answer.set_value({events, QThread::currentThread() != qApp->thread()});
    });
    // Blocks this thread without an event loop, so the answer can come only if the store calls
    // back from the worker and doesn't queue the result to this thread.
    auto [events, onWorker] = answer.get_future().get();
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(events.size(), fresh->events(from, from.addDays(7)).size());
    EXPECT_EQ(events.size(), 7); // six lectures and the exam day
}

TEST_F(VdirEventStoreTest, AllDayEventCoversItsLocalDay)
{
    makeCollection("uni");
    write("uni", "exam.ics", kAllDay);
    // Midnights are taken in the local zone because an all-day event has no zone and covers the
    // user's own day.
    const auto events = store->events(QDate(2026, 1, 6).startOfDay(), QDate(2026, 1, 7).startOfDay());
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events[0].isAllDay);
    EXPECT_EQ(events[0].start, QDate(2026, 1, 6).startOfDay());
    EXPECT_EQ(events[0].end, QDate(2026, 1, 7).startOfDay());
    EXPECT_FALSE(events[0].title.has_value());
    // Outside the window it is not returned.
    EXPECT_TRUE(store->events(QDate(2026, 1, 7).startOfDay(), QDate(2026, 1, 8).startOfDay()).isEmpty());

    // Moved by another program to the next day (same length of text): once the change is
    // announced, read again, not remembered.
    QSignalSpy changed(store.get(), &EventStore::changed);
    write("uni", "exam.ics", QByteArray(kAllDay).replace("20260106", "20260107"));
    ASSERT_TRUE(changed.wait(30000));
    const auto moved = store->events(QDate(2026, 1, 7).startOfDay(), QDate(2026, 1, 8).startOfDay());
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0].start, QDate(2026, 1, 7).startOfDay());
}

TEST_F(VdirEventStoreTest, ReadsAnotherToolsToDo)
{
    makeCollection("todo", "School");
    write("todo", "essay.ics", kToDo);
    const auto r = store->reminder("todo/essay.ics");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->title, QStringLiteral("Essay draft"));
    EXPECT_EQ(r->notes, QStringLiteral("Two pages, cite sources"));
    EXPECT_EQ(r->priority, 1);
    // The file gives the due time in UTC while the store answers in local parts, so the expected
    // values are converted here and hold in whatever zone the test runs.
    const QDateTime due = QDateTime(QDate(2026, 1, 10), QTime(16, 0), Qt::UTC).toLocalTime();
    ASSERT_TRUE(r->due.has_value());
    EXPECT_EQ(*r->due,
              (EventStore::DateComponents{due.date().year(), due.date().month(), due.date().day(), due.time().hour(),
                                          due.time().minute()}));
    ASSERT_EQ(r->recurrenceRules.size(), 1);
    EXPECT_EQ(r->recurrenceRules[0], (EventStore::RecurrenceRule{EventStore::Frequency::Weekly, 2}));
    ASSERT_EQ(r->alarms.size(), 1);
    // The relative trigger comes back as a fixed moment, counted from the due time because this
    // to-do has no DTSTART.
    EXPECT_EQ(r->alarms[0], due.addSecs(-15 * 60));
    EXPECT_EQ(r->url, QStringLiteral("https://school.example/essay"));
    EXPECT_FALSE(r->isCompleted);
    EXPECT_EQ(r->calendar.title, "School");

    // A floating time is the user's wall clock, whatever the zone.
    write("todo", "floating.ics", kFloating);
    const auto f = store->reminder("todo/floating.ics");
    ASSERT_TRUE(f && f->due);
    EXPECT_EQ(*f->due, (EventStore::DateComponents{2026, 1, 9, 7, 30}));
    EXPECT_FALSE(f->title.has_value());
}

TEST_F(VdirEventStoreTest, DueDatesWithAndWithoutTimeRoundTripThroughTheText)
{
    makeCollection("todo", "School");

    EventStore::Reminder dateOnly;
    dateOnly.calendarId = "todo";
    dateOnly.title = "Hand in form";
    // Leaving out hour and minute is what makes the due date a day without a time; midnight would
    // be a time.
    dateOnly.due = EventStore::DateComponents{2026, 3, 10, std::nullopt, std::nullopt};
    dateOnly.recurrenceRules = {{EventStore::Frequency::Monthly, 1}};
    dateOnly.alarms = {QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
    // Saving returns an error if it fails and nothing if it succeeds, hence the ASSERT_FALSE. For
    // a new reminder it also fills in the identifier of the file it made.
    ASSERT_FALSE(store->saveReminder(dateOnly).has_value());
    ASSERT_TRUE(dateOnly.identifier.startsWith("todo/"));
    const QString file = dateOnly.identifier.mid(5);
    const QByteArray text = read("todo", file);
    EXPECT_TRUE(text.contains("DUE;VALUE=DATE:20260310")) << text.constData();
    // A repeat rule needs a start to count from, so a DTSTART equal to the due date is written
    // next to it. It has to go again once the rule is removed, as checked further down.
    EXPECT_TRUE(text.contains("DTSTART;VALUE=DATE:20260310")) << text.constData();
    EXPECT_TRUE(text.contains("RRULE:FREQ=MONTHLY")) << text.constData();
    EXPECT_TRUE(text.contains("TRIGGER;VALUE=DATE-TIME:")) << text.constData();
    EXPECT_TRUE(text.contains("BEGIN:VTODO")) << text.constData();
    EXPECT_TRUE(file.endsWith(".ics"));

    auto back = store->reminder(dateOnly.identifier);
    ASSERT_TRUE(back && back->due);
    EXPECT_EQ(*back->due, *dateOnly.due);
    EXPECT_EQ(back->alarms, dateOnly.alarms);
    EXPECT_EQ(back->recurrenceRules, dateOnly.recurrenceRules);

    // The same reminder given a time of day.
    back->due = EventStore::DateComponents{2026, 3, 10, 14, 45};
    back->recurrenceRules.clear();
    // The reminder still carries its identifier, so this rewrites the same file and makes no
    // second one.
    ASSERT_FALSE(store->saveReminder(*back).has_value());
    const QByteArray timed = read("todo", file);
    // The parts are local time and the file holds UTC, so the expected text depends on the
    // machine's zone: one hour ahead of UTC, 14:45 becomes 134500Z.
    const QDateTime utc = QDateTime(QDate(2026, 3, 10), QTime(14, 45)).toUTC();
    EXPECT_TRUE(timed.contains("DUE:" + utc.toString("yyyyMMdd'T'HHmmss'Z'").toLatin1())) << timed.constData();
    EXPECT_FALSE(timed.contains("RRULE")) << timed.constData();
    EXPECT_FALSE(timed.contains("DTSTART;VALUE=DATE")) << timed.constData();
    const auto again = store->reminder(dateOnly.identifier);
    ASSERT_TRUE(again && again->due);
    EXPECT_EQ(*again->due, (EventStore::DateComponents{2026, 3, 10, 14, 45}));
}

TEST_F(VdirEventStoreTest, UpdatingKeepsWhatOtherToolsWrote)
{
    makeCollection("todo");
    write("todo", "essay.ics", kToDo);
    auto r = store->reminder("todo/essay.ics");
    ASSERT_TRUE(r);
    r->title = "Essay final";
    // A field that is reset, or a priority of 0, means the property is taken out of the file and
    // not written with an empty value.
    r->notes.reset();
    r->url.reset();
    r->priority = 0;
    r->isCompleted = true;
    ASSERT_FALSE(store->saveReminder(*r).has_value());
    EXPECT_EQ(r->identifier, "todo/essay.ics");
    // The test never sets a completion date; saving fills it in on the reminder it was given.
    EXPECT_TRUE(r->completionDate.isValid());

    const QByteArray text = read("todo", "essay.ics");
    EXPECT_TRUE(text.contains("UID:essay-42"));
    EXPECT_TRUE(text.contains("X-OTHER-TOOL-FLAG:keep-me"));
    EXPECT_TRUE(text.contains("CATEGORIES:school"));
    EXPECT_TRUE(text.contains("SUMMARY:Essay final"));
    EXPECT_TRUE(text.contains("STATUS:COMPLETED"));
    // The colon matters: "STATUS:COMPLETED" ends its line without one, so this matches only the
    // property that holds the time of completion.
    EXPECT_TRUE(text.contains("COMPLETED:"));
    EXPECT_FALSE(text.contains("DESCRIPTION:Two pages"));
    EXPECT_FALSE(text.contains("URL:"));
    EXPECT_FALSE(text.contains("PRIORITY"));

    // Reopening clears the completion.
    r->isCompleted = false;
    ASSERT_FALSE(store->saveReminder(*r).has_value());
    const QByteArray reopened = read("todo", "essay.ics");
    EXPECT_TRUE(reopened.contains("STATUS:NEEDS-ACTION"));
    EXPECT_FALSE(reopened.contains("COMPLETED:"));
    EXPECT_FALSE(store->reminder("todo/essay.ics")->isCompleted);
}

TEST_F(VdirEventStoreTest, FetchesOpenAndRecentlyCompletedOnAWorker)
{
    makeCollection("todo");
    write("todo", "essay.ics", kToDo);
    write("todo", "done.ics", kDoneDateOnly);
    // One item is cut off before its END lines and the next is no calendar at all. Neither may
    // keep the sound items of the same folder from being returned.
    write("todo", "broken.ics", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nSUMMARY:cut off");
    write("todo", "garbage.ics", "\x01\x02 not a calendar at all");
    makeCollection("uni");
    write("uni", "lecture.ics", kWeeklyLecture);

    const auto open = waitFor([&](auto done) { store->fetchIncompleteReminders(done); });
    QStringList openIds;
    for (const auto &r : open)
        openIds << r.identifier;
    EXPECT_TRUE(openIds.contains("todo/essay.ics"));
    EXPECT_FALSE(openIds.contains("todo/done.ics"));

    // Completed at noon on the 8th, the item is after this cut-off of 1 January and before the one
    // of 9 January used below.
    const auto recent = waitFor(
        [&](auto done) { store->fetchCompletedReminders(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC), done); });
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent[0].identifier, "todo/done.ics");
    EXPECT_EQ(recent[0].completionDate, QDateTime(QDate(2026, 1, 8), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(*recent[0].due, (EventStore::DateComponents{2026, 1, 8, std::nullopt, std::nullopt}));

    const auto none = waitFor(
        [&](auto done) { store->fetchCompletedReminders(QDateTime(QDate(2026, 1, 9), QTime(0, 0), Qt::UTC), done); });
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(VdirEventStoreTest, MovingAReminderToAnotherListKeepsItsUid)
{
    makeCollection("a");
    makeCollection("b");
    write("a", "essay.ics", kToDo);
    auto r = store->reminder("a/essay.ics");
    ASSERT_TRUE(r);
    // The identifier still names list "a" while calendarId now says "b". That difference is what
    // tells the store to move the file; the file name stays and only the folder part of the
    // identifier changes.
    r->calendarId = "b";
    ASSERT_FALSE(store->saveReminder(*r).has_value());
    EXPECT_EQ(r->identifier, "b/essay.ics");
    EXPECT_FALSE(QFile::exists(QDir(collectionPath("a")).filePath("essay.ics")));
    EXPECT_TRUE(read("b", "essay.ics").contains("UID:essay-42"));
}

TEST_F(VdirEventStoreTest, IdentifiersNeverReachOutsideTheFolder)
{
    makeCollection("todo");
    write("todo", "essay.ics", kToDo);
    const QString outside = QDir(root()).filePath("data/secret.ics");
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kToDo);
    f.close();

    for (const QString &id : {QStringLiteral("todo/../../secret.ics"), QStringLiteral("../secret.ics"), QStringLiteral("todo/"),
                              QStringLiteral("/etc/passwd"), QStringLiteral("todo/.hidden.ics"),
                              QStringLiteral("nosuch/essay.ics"), QStringLiteral("todo/displayname")}) {
        EXPECT_FALSE(store->reminder(id).has_value()) << qPrintable(id);
        // Here a value is an error, so a refused removal has to report one instead of passing
        // silently.
        EXPECT_TRUE(store->removeReminder(id).has_value()) << qPrintable(id);
    }
    EXPECT_TRUE(QFile::exists(outside));

    EventStore::Reminder escape;
    escape.calendarId = "../..";
    escape.title = "x";
    EXPECT_TRUE(store->saveReminder(escape).has_value());
}

TEST_F(VdirEventStoreTest, NewListsAreFoldersNamedByUsWithTheTitleInDisplayname)
{
    // The title is full of slashes and dots on purpose: it must never become the folder's name,
    // yet has to come back unchanged from displayname.
    const auto made = store->createReminderList("../../Escape plan", VdirEventStore::localSourceId);
    ASSERT_TRUE(made.id.has_value());
    EXPECT_FALSE(made.id->contains('/'));
    EXPECT_EQ(read(*made.id, "displayname").trimmed(), "../../Escape plan");
    const auto lists = store->calendars(EventStore::EntityType::Reminder);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].title, "../../Escape plan");

    // The only source used for new lists is the local one; another source id gives an error.
    EXPECT_TRUE(store->createReminderList("Elsewhere", "caldav-account").error.has_value());
}

TEST_F(VdirEventStoreTest, NewEventGoesToAPersonalCalendarWhenThereIsNone)
{
    // There is no collection yet, so asking for the default calendar has to supply one that can be
    // saved into.
    const auto calendar = store->defaultCalendarForNewEvents();
    ASSERT_TRUE(calendar.has_value());
    const QDateTime start(QDate(2026, 2, 2), QTime(13, 0));
    ASSERT_FALSE(store->saveEvent({"Study group", start, start.addSecs(2700), calendar->id}).has_value());
    const auto events = store->events(start.addDays(-1), start.addDays(1));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].title, QStringLiteral("Study group"));
    EXPECT_EQ(events[0].start, start);
    EXPECT_EQ(events[0].end, start.addSecs(2700));
    EXPECT_EQ(events[0].calendar.title, "Personal");
}

TEST_F(VdirEventStoreTest, ConsentIsAskedOnceAndRemembered)
{
    VdirEventStore fresh(prefs(), &Worker::background());
    fresh.setAuthorization(EventStore::EntityType::Event, EventStore::Authorization::NotDetermined);
    int asked = 0;
    // The prompt answers before it returns, so the result can be checked right after the request
    // without waiting.
    fresh.setConsentPrompt([&](EventStore::EntityType, std::function<void(bool)> answer) {
        ++asked;
        answer(false);
    });
    std::optional<bool> granted;
    fresh.requestFullAccess(EventStore::EntityType::Event, [&](bool g, auto) { granted = g; });
    EXPECT_EQ(granted, false);
    EXPECT_EQ(fresh.authorizationStatus(EventStore::EntityType::Event), EventStore::Authorization::Denied);
    // Cleared so that the second check can't pass on the first answer. The remembered refusal must
    // still reach the callback, while the prompt's count stays at 1.
    granted.reset();
    fresh.requestFullAccess(EventStore::EntityType::Event, [&](bool g, auto) { granted = g; });
    EXPECT_EQ(granted, false);
    EXPECT_EQ(asked, 1);

    // Without a prompt, the user's own request is the consent; the folder is made for syncing into.
    fresh.setConsentPrompt(nullptr);
    fresh.setAuthorization(EventStore::EntityType::Reminder, EventStore::Authorization::NotDetermined);
    fresh.requestFullAccess(EventStore::EntityType::Reminder, [&](bool g, auto) { granted = g; });
    EXPECT_EQ(granted, true);
    EXPECT_EQ(fresh.authorizationStatus(EventStore::EntityType::Reminder), EventStore::Authorization::FullAccess);
    EXPECT_TRUE(QDir(fresh.folder()).exists());
}

TEST_F(VdirEventStoreTest, AnotherProgramsEditsAreAnnounced)
{
    makeCollection("todo");
    write("todo", "essay.ics", kToDo);
    store->calendars(EventStore::EntityType::Reminder); // starts watching
    QSignalSpy changed(store.get(), &EventStore::changed);

    write("todo", "new.ics", kDoneDateOnly); // written whole, as sync tools do
    EXPECT_TRUE(changed.wait(30000));

    changed.clear();
    QFile inPlace(QDir(collectionPath("todo")).filePath("essay.ics"));
    ASSERT_TRUE(inPlace.open(QIODevice::Append));
    // Appending adds, removes and renames nothing in the folder, so this covers an edit that shows
    // only in the file itself.
    inPlace.write("\r\n");
    inPlace.close();
    EXPECT_TRUE(changed.wait(30000));
}

TEST_F(VdirEventStoreTest, DamagedItemsAreSkippedWithoutHarmingTheRest)
{
    makeCollection("uni");
    write("uni", "exam.ics", kAllDay);
    // Has no END lines: the items below add what they need to be complete, and the head alone
    // serves as the truncated file.
    const QByteArray head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\nBEGIN:VEVENT\r\nUID:bad\r\n";
    write("uni", "bad-date.ics", head + "DTSTART:2026XX06T100000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    write("uni", "bad-rule.ics",
          head + "DTSTART:20260106T100000Z\r\nRRULE:FREQ=SOMETIMES;COUNT=x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    write("uni", "no-start.ics", head + "SUMMARY:No start\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    write("uni", "unknown-zone.ics",
          head + "DTSTART;TZID=Nowhere/Atlantis:20260106T100000\r\nSUMMARY:Zone\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    write("uni", "truncated.ics", head);
    write("uni", "empty.ics", "");

    // Whether the items with a bad date or a bad rule are returned is left open. What counts is
    // that reading them spoils nothing and that the sound event is still found.
    const auto events = store->events(QDate(2026, 1, 6).startOfDay(), QDate(2026, 1, 7).startOfDay());
    QStringList ids;
    for (const auto &e : events)
        ids << e.identifier;
    EXPECT_TRUE(ids.contains("uni/exam.ics"));
    EXPECT_FALSE(ids.contains("uni/no-start.ics"));
    // An unknown zone is read as the user's own clock rather than dropped.
    EXPECT_TRUE(ids.contains("uni/unknown-zone.ics"));
}

namespace {

// Sees every reading of the folder: counts those made on this thread, and can hold the first
// one on a worker until released.
class ScanWatch
{
public:
    // The hook keeps its own share of the state, because a worker may still be inside it when this
    // object is gone. The state is filled in before the hook is set, so a reading can't see it
    // half made.
    explicit ScanWatch(bool holdFirstOnWorker = false) : m_state(std::make_shared<State>())
    {
        m_state->hold = holdFirstOnWorker;
        m_state->released = m_state->release.get_future().share();
        VdirEventStore::setScanHookForTesting([state = m_state] {
            // Readings on this thread are counted and let through before the hold is looked at. If
            // this thread were held, nobody would be left to release it.
            if (QThread::currentThread() == qApp->thread()) {
                ++state->onThisThread;
                return;
            }
            // exchange() lets just the first worker reading wait; later ones find held already
            // true and pass.
            if (state->hold && !state->held.exchange(true))
                state->released.wait();
        });
    }
    ~ScanWatch()
    {
        // Releases first, so that a worker held here can go on even if a failed ASSERT ended the
        // test early. Clearing the hook keeps it from acting in later tests.
        release();
        VdirEventStore::setScanHookForTesting(nullptr);
    }
    int onThisThread() const { return m_state->onThisThread; }
    // Runs the event loop until a worker's reading is held.
    bool waitUntilHeld()
    {
        QElapsedTimer waited;
        waited.start();
        // Gives up after ten seconds and returns false. Until then short event loops of 10 ms run,
        // so that signals and timers on this thread still get their turn.
        while (!m_state->held && waited.elapsed() < 10000) {
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return m_state->held;
    }
    void release()
    {
        // A promise accepts a value only once and throws on the second, and both the test and the
        // destructor may call this.
        if (!m_state->releaseSent.exchange(true))
            m_state->release.set_value();
    }

private:
    struct State
    {
        // A plain bool is enough, as it is set before the hook is installed and only read
        // afterwards. The flags that change while readings run are atomic.
        bool hold = false;
        std::atomic<int> onThisThread{0};
        std::atomic<bool> held{false};
        std::atomic<bool> releaseSent{false};
        std::promise<void> release;
        std::shared_future<void> released;
    };
    std::shared_ptr<State> m_state;
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList identifiers(const QList<EventStore::Reminder> &reminders)
{
    QStringList out;
    for (const auto &r : reminders)
        out << r.identifier;
    return sorted(out);
}

} // namespace

TEST_F(VdirEventStoreTest, OurWritesAreSeenAtOnceAndReadAgainOnlyOnAWorker)
{
    makeCollection("todo", "School");
    write("todo", "essay.ics", kToDo);
    makeCollection("uni", "University");
    // Done before ScanWatch exists so that this reading isn't counted. "uni" is still empty and so
    // counts as a list too, which makes two.
    ASSERT_EQ(store->calendars(EventStore::EntityType::Reminder).size(), 2); // the first reading, here
    ScanWatch scans;

    EventStore::Reminder added;
    added.calendarId = "todo";
    added.title = "Flashcards";
    ASSERT_FALSE(store->saveReminder(added).has_value());
    // The title contains a line break; only its first line, "Errands", is expected back as the
    // name of the list.
    const auto errands = store->createReminderList("Errands\nand more", VdirEventStore::localSourceId);
    ASSERT_TRUE(errands.id.has_value());
    auto essay = store->reminder("todo/essay.ics");
    ASSERT_TRUE(essay);
    essay->calendarId = *errands.id;
    ASSERT_FALSE(store->saveReminder(*essay).has_value());
    const QDateTime start(QDate(2026, 2, 2), QTime(13, 0));
    // The first item in "uni" is an event, which stops the folder from being offered as a reminder
    // list.
    ASSERT_FALSE(store->saveEvent({"Study group", start, start.addSecs(3600), "uni"}).has_value());
    EventStore::Reminder gone;
    gone.calendarId = "todo";
    gone.title = "Scratch";
    ASSERT_FALSE(store->saveReminder(gone).has_value());
    ASSERT_FALSE(store->removeReminder(gone.identifier).has_value());

    // Run twice with the same expectations: first on what the store knows from its own writes,
    // then on what the worker has read from disk. A difference between the two would show as
    // entries that vanish or return.
    auto expectWritesSeen = [&](const char *when) {
        SCOPED_TRACE(when);
        QStringList lists;
        for (const auto &c : store->calendars(EventStore::EntityType::Reminder))
            lists << c.title;
        lists.sort();
        // "uni" holds an event now, so it is a calendar only.
        EXPECT_EQ(lists, (QStringList{"Errands", "School"}));
        const auto events = store->events(start.addDays(-1), start.addDays(1));
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0].title, QStringLiteral("Study group"));
        EXPECT_EQ(events[0].calendar.id, "uni");
        std::promise<QList<EventStore::Event>> fetched;
        store->fetchEvents(start.addDays(-1), start.addDays(1), [&fetched](QList<EventStore::Event> e) { fetched.set_value(e); });
        EXPECT_EQ(fetched.get_future().get().size(), 1);
        EXPECT_EQ(identifiers(waitFor([&](auto done) { store->fetchIncompleteReminders(done); })),
                  sorted({*errands.id + "/essay.ics", added.identifier}));
        const auto back = store->reminder(added.identifier);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->title, QStringLiteral("Flashcards"));
        EXPECT_FALSE(store->reminder(gone.identifier).has_value());
    };
    expectWritesSeen("right after the writes");
    // Zero means that the answers above took the writes into account without reading the folder on
    // this thread.
    EXPECT_EQ(scans.onThisThread(), 0);

    // The worker reads the changed folders again and confirms the reading.
    QSignalSpy changed(store.get(), &EventStore::changed);
    ASSERT_TRUE(changed.wait(30000));
    expectWritesSeen("once the worker has read them");
    EXPECT_EQ(scans.onThisThread(), 0);
}

TEST_F(VdirEventStoreTest, AReadingBegunBeforeOurWriteNeitherHidesItNorLosesItsOwnChange)
{
    makeCollection("todo");
    write("todo", "essay.ics", kToDo);
    makeCollection("home");
    // "home" is empty and so counts as a list, which gives two. This reading comes before the
    // watch, so the first one to be held is the worker's reading of the other program's change.
    ASSERT_EQ(store->calendars(EventStore::EntityType::Reminder).size(), 2); // the first reading; watching
    ScanWatch scans(true);

    // Another program adds a to-do; its announced change is read on a worker, held there until
    // our own write in another list is done.
    write("home", "floating.ics", kFloating);
    ASSERT_TRUE(scans.waitUntilHeld());
    EventStore::Reminder added;
    added.calendarId = "todo";
    added.title = "Flashcards";
    ASSERT_FALSE(store->saveReminder(added).has_value());
    // The held reading began before "Flashcards" was saved, so its result may lack it. No event
    // loop runs between here and the wait below, so news that travels through this thread's loop
    // is not missed.
    scans.release();

    QSignalSpy changed(store.get(), &EventStore::changed);
    ASSERT_TRUE(changed.wait(30000));
    // All three have to be there. Taking the late reading over as it is could lose our new
    // reminder, and throwing it away because of our write would lose floating.ics.
    EXPECT_EQ(identifiers(waitFor([&](auto done) { store->fetchIncompleteReminders(done); })),
              sorted({"home/floating.ics", "todo/essay.ics", added.identifier}));
    EXPECT_EQ(scans.onThisThread(), 0);
}
