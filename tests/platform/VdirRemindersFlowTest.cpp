/*
 * Runs the reminder bridge, and the editor and column models above it, against a real folder of
 * iCalendar files, checking both directions: text written from outside must surface as open
 * reminders, and saves must leave the expected text on disk. The fixture prepares a store over a
 * folder with one list, and a test builds its bridge only once the files it wants are in place, so
 * the bridge's first reading sees them. Files are checked as soon as a save returns, while the
 * open list is mostly awaited through the event loop, because changes can reach it later.
 */
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "VdirEventStore.h"
#include "platform/Worker.h"
#include "calendar/AppleCalendarBridge.h"
#include "foundation/Clock.h"
#include "notes/ReminderEditorModel.h"
#include "notes/RemindersColumnModel.h"

#include <QDir>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <ctime>
#include <memory>

namespace {
// Runs a test in a zone whose clocks go forward at 2:00 on 29 March 2026.
struct BerlinTime
{
    // The initialiser runs before the constructor body, so this holds the value from before TZ is
    // overwritten.
    QByteArray old = qgetenv("TZ");
    BerlinTime()
    {
        qputenv("TZ", "Europe/Berlin");
        // The C library caches the zone, so changing the variable alone could leave local times in
        // the old one.
        tzset();
    }
    ~BerlinTime()
    {
        // qgetenv gives an empty array for an unset variable, so empty is restored as unset.
        if (old.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", old);
        tzset();
    }
};

// Lets the real event loop run until `done` holds; the bridge announces each new list.
bool openUntil(AppleCalendarBridge *bridge, const std::function<bool()> &done)
{
    QSignalSpy spy(bridge, &AppleCalendarBridge::openRemindersChanged);
    // At most 20 waits of 250 ms, about 5 seconds. A signal ends its wait early, so many
    // announcements use up the rounds sooner. The condition is tested before each wait, so one
    // that already holds costs no time.
    for (int i = 0; i < 20 && !done(); ++i)
        spy.wait(250);
    // Tested again because the last wait may be the one that made it true.
    return done();
}

} // namespace

// The bridge over the real folder store: what another program writes reaches the screens'
// lists, and what we write is iCalendar another program can read.
class VdirRemindersFlowTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        store = std::make_unique<VdirEventStore>(prefs(), &Worker::background());
        store->setAuthorization(EventStore::EntityType::Event, EventStore::Authorization::FullAccess);
        store->setAuthorization(EventStore::EntityType::Reminder, EventStore::Authorization::FullAccess);
        prefs()->setValue(AppleCalendarBridge::appleCalendarLinkedKey, true);
        // The path comes from the store's own folder, so the store has to exist first.
        ASSERT_TRUE(QDir().mkpath(listPath()));
        // The file gives the list its title, "School"; its identifier is the folder name,
        // "school".
        write("displayname", "School\n");
    }
    void TearDown() override
    {
        // The bridge holds a raw pointer to the store, so it goes first; the store was given the
        // base fixture's prefs, so it goes before the base is torn down.
        bridge.reset();
        store.reset();
        SarvelTest::TearDown();
    }

    QString listPath() const { return QDir(store->folder()).filePath("school"); }

    // QSaveFile puts the file in place only on commit, so a reader meets the old text or the whole
    // new one, never half. A failed ASSERT here marks the test failed but returns only from this
    // helper; the calling test runs on.
    void write(const QString &file, const QByteArray &bytes)
    {
        QSaveFile f(QDir(listPath()).filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        ASSERT_TRUE(f.commit());
    }

    // Needs a bridge, which the test itself must have made. The titles keep the bridge's order, so
    // comparing them also checks the order.
    QStringList openTitles() const
    {
        QStringList out;
        for (const auto &r : bridge->openReminders())
            out << r.title;
        return out;
    }

    // Declared before the bridge so that it is destroyed after it, even without TearDown.
    std::unique_ptr<VdirEventStore> store;
    std::unique_ptr<AppleCalendarBridge> bridge;
};

TEST_F(VdirRemindersFlowTest, AnExternalEditReachesOpenReminders)
{
    write("one.ics",
          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\n"
          "BEGIN:VTODO\r\nUID:one\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Lab report\r\n"
          "END:VTODO\r\nEND:VCALENDAR\r\n");
    bridge = std::make_unique<AppleCalendarBridge>(store.get(), Clock::system(), prefs());
    ASSERT_TRUE(QTest::qWaitFor([&] { return openTitles() == QStringList{"Lab report"}; }, 5000));

    // Another program renames it and adds a second one.
    write("one.ics",
          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\n"
          "BEGIN:VTODO\r\nUID:one\r\nDTSTAMP:20260102T000000Z\r\nSUMMARY:Lab report v2\r\n"
          "DUE;VALUE=DATE:20260110\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    // The two files are committed one after the other, so a list with only the first change may
    // appear in between; polling for the final pair allows for that. The reminder that now has a
    // due date is expected ahead of the undated one.
    write("two.ics",
          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\n"
          "BEGIN:VTODO\r\nUID:two\r\nDTSTAMP:20260102T000000Z\r\nSUMMARY:Flashcards\r\n"
          "END:VTODO\r\nEND:VCALENDAR\r\n");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return openTitles() == QStringList({"Lab report v2", "Flashcards"});
        },
        5000))
        << qPrintable(openTitles().join(", "));
}

TEST_F(VdirRemindersFlowTest, OurEditsAreValidICalendarThatReadsBack)
{
    bridge = std::make_unique<AppleCalendarBridge>(store.get(), Clock::system(), prefs());
    ASSERT_EQ(bridge->defaultReminderListID(), QStringLiteral("school"));
    ReminderDraft d = bridge->newReminderDraft("school", "Revise for the exam");
    d.hasDate = true;
    d.hasTime = true;
    d.date = QDateTime(QDate(2026, 3, 2), QTime(17, 0));
    d.priority = ReminderPriority::High;
    d.repeats = ReminderRepeat::Daily;
    d.hasAlert = true;
    d.url = "school.example/revise";
    ASSERT_TRUE(bridge->saveReminder(d));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bridge->openReminders().size() == 1; }, 5000));

    // A copy, so the identifier stays usable after the open list empties below.
    const AppleReminder r = bridge->openReminders().first();
    EXPECT_EQ(r.title, "Revise for the exam");
    EXPECT_EQ(r.due, d.date);
    EXPECT_TRUE(r.hasDueTime);
    EXPECT_EQ(r.priority, ReminderPriority::High);
    EXPECT_EQ(r.repeats, ReminderRepeat::Daily);
    EXPECT_TRUE(r.hasAlert);
    EXPECT_EQ(r.url, "https://school.example/revise");
    EXPECT_EQ(r.listTitle, "School");

    // The identifier is the file's path relative to the store's folder.
    QFile f(QDir(store->folder()).filePath(r.id));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // These are substring checks: where the value varies, such as UID or DTSTAMP, only the
    // property name is looked for. High priority must appear as 1.
    for (const char *line : {"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:", "BEGIN:VTODO",
                             "UID:", "DTSTAMP:", "SUMMARY:Revise for the exam", "PRIORITY:1", "RRULE:FREQ=DAILY", "BEGIN:VALARM",
                             "ACTION:DISPLAY", "URL:https://school.example/revise", "END:VCALENDAR"})
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.constData();
    EXPECT_TRUE(text.contains("\r\n"));

    // Completing takes the reminder off the open list but must keep its file, now marked as
    // completed.
    bridge->setReminderCompleted(r.id, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bridge->openReminders().isEmpty(); }, 5000));
    f.seek(0);
    // Opened afresh by name: if the save put a new file in place, the earlier handle would still
    // read the old one.
    QFile again(f.fileName());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_TRUE(again.readAll().contains("STATUS:COMPLETED"));
}

TEST_F(VdirRemindersFlowTest, WhatWeWriteIsInTheListsAtOnceWithoutReadingTheFolderHere)
{
    bridge = std::make_unique<AppleCalendarBridge>(store.get(), Clock::system(), prefs()); // the first reading, here
    // The hook shares ownership of the counter, so a scan still running on the worker when the
    // test ends can't touch a dead variable.
    auto onThisThread = std::make_shared<std::atomic<int>>(0);
    VdirEventStore::setScanHookForTesting([onThisThread] {
        if (QThread::currentThread() == qApp->thread())
            ++*onThisThread;
    });
    // The hook is static and would carry over into later tests; the destructor removes it even
    // when a failed ASSERT returns early.
    struct Unhook
    {
        ~Unhook() { VdirEventStore::setScanHookForTesting(nullptr); }
    } unhook;

    const auto errands = bridge->createReminderList("Errands");
    ASSERT_TRUE(errands.has_value());
    QStringList lists;
    // Read with no wait in between: the new list must be known as soon as the call returns.
    for (const auto &l : bridge->reminderLists())
        lists << l.title;
    EXPECT_EQ(lists, (QStringList{"Errands", "School"}));

    QSignalSpy open(bridge.get(), &AppleCalendarBridge::openRemindersChanged);
    bridge->addReminder("Buy stamps", *errands);
    EXPECT_FALSE(bridge->reminderError().has_value());
    // wait() counts only signals that arrive after it is called, so this passes when the
    // announcement comes through the event loop, not from inside addReminder.
    ASSERT_TRUE(open.wait(30000));
    EXPECT_EQ(openTitles(), QStringList{"Buy stamps"});
    const QString id = bridge->openReminders().first().id;
    EXPECT_EQ(bridge->reminderDraft(id).listID, *errands);

    bridge->setReminderCompleted(id, true);
    // No event loop runs between the call and this check, so the open list must already have
    // dropped the reminder.
    EXPECT_TRUE(bridge->openReminders().isEmpty());
    EXPECT_TRUE(store->reminder(id)->isCompleted);
    // Only scans on this thread are counted; the worker may read the folder as often as it likes.
    EXPECT_EQ(*onThisThread, 0);
}

// 2:30 on the night the clocks go forward does not exist: read with the offset before the change,
// as iCalendar reads it, the reminder is saved at 3:30 with its due date and alert, whether the
// time came through the editor's boxes or straight in a draft.
TEST_F(VdirRemindersFlowTest, AWallTimeTheClockChangeSkipsIsSavedAsICalendarReadsIt)
{
    // Comes before any local time is built, so that they are all read in Berlin's zone.
    BerlinTime berlin;
    const QDate changeover(2026, 3, 29);
    ASSERT_FALSE(QDateTime(changeover, QTime(2, 30)).isValid()); // Qt gives it no moment
    bridge = std::make_unique<AppleCalendarBridge>(store.get(), Clock::system(), prefs());

    struct Case
    {
        const char *name;
        std::function<ReminderDraft(ReminderDraft)> set;
    };
    const QList<Case> cases = {
        {"the editor's hour box",
         [&](ReminderDraft d) {
             // Starts from a time that exists; setting the hour to 2 then asks for the skipped
             // 2:30, and the editor must move to 3:30 with the minutes kept.
             d.date = QDateTime(changeover, QTime(1, 30));
             ReminderEditorModel editor(bridge.get());
             editor.setDraft(d);
             editor.setHour(2);
             EXPECT_EQ(editor.hour(), 3);
             EXPECT_EQ(editor.minute(), 30);
             return editor.draft();
         }},
        {"a draft holding the skipped time",
         [&](ReminderDraft d) {
             d.date = QDateTime(changeover, QTime(2, 30));
             return d;
         }},
    };
    for (const Case &c : cases) {
        // The case name in the title is how the loop below finds this case's file among those
        // already saved.
        ReminderDraft d = bridge->newReminderDraft("school", QString("Night train ") + c.name);
        d.hasDate = true;
        d.hasTime = true;
        d.hasAlert = true;
        d = c.set(d);
        ASSERT_TRUE(bridge->saveReminder(d)) << c.name << ": " << qPrintable(bridge->reminderError().value_or(""));

        QByteArray text;
        for (const QString &file : QDir(listPath()).entryList({"*.ics"}, QDir::Files)) {
            const QByteArray t = readFile(QDir(listPath()).filePath(file));
            if (t.contains(QByteArray("SUMMARY:Night train ") + c.name))
                text = t;
        }
        ASSERT_FALSE(text.isEmpty()) << c.name;
        // 3:30 summer time is 1:30 UTC.
        EXPECT_TRUE(text.contains("DUE:20260329T013000Z")) << c.name << "\n" << text.constData();
        EXPECT_TRUE(text.contains("BEGIN:VALARM")) << c.name;
        // The draft asks for an alert without giving it a time of its own, so it must fall at the
        // due moment.
        EXPECT_TRUE(text.contains("TRIGGER;VALUE=DATE-TIME:20260329T013000Z")) << c.name << "\n" << text.constData();
    }
    ASSERT_TRUE(openUntil(bridge.get(), [&] { return bridge->openReminders().size() == 2; }));
    for (const AppleReminder &r : bridge->openReminders())
        EXPECT_EQ(r.due, QDateTime(changeover, QTime(3, 30))) << qPrintable(r.title);
}

// A due date that names no day is refused in words, never written without it.
TEST_F(VdirRemindersFlowTest, ADueDateThatNamesNoDayIsAnErrorNotADroppedDate)
{
    EventStore::Reminder r;
    r.calendarId = "school";
    r.title = "Impossible";
    // Date components can hold 30 February, which a QDate can't represent, so this goes straight
    // to the store and not through a draft.
    r.due = EventStore::DateComponents{2026, 2, 30, 9, 0};
    const auto error = store->saveReminder(r);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->description.contains("due date")) << qPrintable(error->description);
    EXPECT_TRUE(QDir(listPath()).entryList({"*.ics"}, QDir::Files).isEmpty());

    QString why;
    // With the due date gone, the invalid alarm time is the only thing left to refuse.
    r.due.reset();
    r.alarms = {QDateTime()};
    EXPECT_TRUE(IcalCodec::writeReminder({}, r, "uid-1", QDateTime::currentDateTimeUtc(), &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
}

// On a computer with no list yet, the first reminder makes the list "Reminders" in the calendar
// folder and is saved there; when even that fails, the typed text stays and the message says
// where to make a list.
TEST_F(VdirRemindersFlowTest, TheFirstReminderOnAFreshFolderMakesItsList)
{
    // Removes the fixture's list before the bridge exists, so its first reading finds none.
    ASSERT_TRUE(QDir(listPath()).removeRecursively());
    bridge = std::make_unique<AppleCalendarBridge>(store.get(), Clock::system(), prefs());
    ASSERT_TRUE(bridge->reminderLists().isEmpty());
    RemindersColumnModel column(bridge.get(), Clock::system());

    // The spaces around the text must be gone from both the file and the open list.
    EXPECT_TRUE(column.quickAdd("  Buy milk "));
    EXPECT_FALSE(bridge->reminderError().has_value()) << qPrintable(bridge->reminderError().value_or(""));
    // The new folder's name isn't assumed: it must be the only one, and its displayname file must
    // hold the title.
    const QStringList folders = QDir(store->folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    const QDir list(QDir(store->folder()).filePath(folders.first()));
    EXPECT_EQ(readFile(list.filePath("displayname")).trimmed(), "Reminders");
    const QStringList items = list.entryList({"*.ics"}, QDir::Files);
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(readFile(list.filePath(items.first())).contains("SUMMARY:Buy milk"));
    ASSERT_TRUE(openUntil(bridge.get(), [&] { return openTitles() == QStringList{"Buy milk"}; }));
    ASSERT_EQ(bridge->reminderLists().size(), 1);
    EXPECT_EQ(bridge->reminderLists().first().title, "Reminders");

    // The calendar folder can't be made (a file stands where it should be).
    const QString blocked = QDir(store->folder()).filePath("a-file");
    {
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // No folder can be made beneath a regular file, whatever the user's permissions. The setting
    // is changed before the new store is built on it.
    prefs()->setValue(VdirEventStore::folderKey, QDir(blocked).filePath("calendars"));
    auto freshStore = std::make_unique<VdirEventStore>(prefs(), &Worker::background());
    freshStore->setAuthorization(EventStore::EntityType::Reminder, EventStore::Authorization::FullAccess);
    AppleCalendarBridge freshBridge(freshStore.get(), Clock::system(), prefs());
    RemindersColumnModel freshColumn(&freshBridge, Clock::system());
    EXPECT_FALSE(freshColumn.quickAdd("Buy milk")); // the field keeps it
    // An error with no value compares unequal to the text, so this also checks that one was set.
    EXPECT_EQ(freshBridge.reminderError(), AppleCalendarBridge::noListText);
    EXPECT_TRUE(AppleCalendarBridge::noListText.contains(QStringLiteral("New List…")));
}
