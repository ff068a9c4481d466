#include "TestEnvironment.h"

#include "VdirEventStore.h"
#include "calendar/AppleCalendarBridge.h"

#include <QDir>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

// The bridge over the real folder store: what another program writes reaches the screens'
// lists, and what we write is iCalendar another program can read.
class VdirRemindersFlowTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        store = std::make_unique<VdirEventStore>();
        store->setAuthorization(EventStore::EntityType::Event, EventStore::Authorization::FullAccess);
        store->setAuthorization(EventStore::EntityType::Reminder, EventStore::Authorization::FullAccess);
        prefs()->setValue(AppleCalendarBridge::appleCalendarLinkedKey, true);
        ASSERT_TRUE(QDir().mkpath(listPath()));
        write("displayname", "School\n");
    }
    void TearDown() override
    {
        bridge.reset();
        store.reset();
        SarvelTest::TearDown();
    }

    QString listPath() const { return QDir(store->folder()).filePath("school"); }

    void write(const QString &file, const QByteArray &bytes)
    {
        QSaveFile f(QDir(listPath()).filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        ASSERT_TRUE(f.commit());
    }

    QStringList openTitles() const
    {
        QStringList out;
        for (const auto &r : bridge->openReminders())
            out << r.title;
        return out;
    }

    std::unique_ptr<VdirEventStore> store;
    std::unique_ptr<AppleCalendarBridge> bridge;
};

TEST_F(VdirRemindersFlowTest, AnExternalEditReachesOpenReminders)
{
    write("one.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\n"
                     "BEGIN:VTODO\r\nUID:one\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Lab report\r\n"
                     "END:VTODO\r\nEND:VCALENDAR\r\n");
    bridge = std::make_unique<AppleCalendarBridge>(store.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return openTitles() == QStringList{"Lab report"}; }, 5000));

    // Another program renames it and adds a second one.
    write("one.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\n"
                     "BEGIN:VTODO\r\nUID:one\r\nDTSTAMP:20260102T000000Z\r\nSUMMARY:Lab report v2\r\n"
                     "DUE;VALUE=DATE:20260110\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    write("two.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\n"
                     "BEGIN:VTODO\r\nUID:two\r\nDTSTAMP:20260102T000000Z\r\nSUMMARY:Flashcards\r\n"
                     "END:VTODO\r\nEND:VCALENDAR\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return openTitles() == QStringList({"Lab report v2", "Flashcards"}); }, 5000))
        << qPrintable(openTitles().join(", "));
}

TEST_F(VdirRemindersFlowTest, OurEditsAreValidICalendarThatReadsBack)
{
    bridge = std::make_unique<AppleCalendarBridge>(store.get());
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

    const AppleReminder r = bridge->openReminders().first();
    EXPECT_EQ(r.title, "Revise for the exam");
    EXPECT_EQ(r.due, d.date);
    EXPECT_TRUE(r.hasDueTime);
    EXPECT_EQ(r.priority, ReminderPriority::High);
    EXPECT_EQ(r.repeats, ReminderRepeat::Daily);
    EXPECT_TRUE(r.hasAlert);
    EXPECT_EQ(r.url, "https://school.example/revise");
    EXPECT_EQ(r.listTitle, "School");

    QFile f(QDir(store->folder()).filePath(r.id));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    for (const char *line : {"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:", "BEGIN:VTODO", "UID:", "DTSTAMP:",
                             "SUMMARY:Revise for the exam", "PRIORITY:1", "RRULE:FREQ=DAILY", "BEGIN:VALARM",
                             "ACTION:DISPLAY", "URL:https://school.example/revise", "END:VCALENDAR"})
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.constData();
    EXPECT_TRUE(text.contains("\r\n"));

    bridge->setReminderCompleted(r.id, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bridge->openReminders().isEmpty(); }, 5000));
    f.seek(0);
    QFile again(f.fileName());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_TRUE(again.readAll().contains("STATUS:COMPLETED"));
}

TEST_F(VdirRemindersFlowTest, WhatWeWriteIsInTheListsAtOnceWithoutReadingTheFolderHere)
{
    bridge = std::make_unique<AppleCalendarBridge>(store.get()); // the first reading, here
    auto onThisThread = std::make_shared<std::atomic<int>>(0);
    VdirEventStore::setScanHookForTesting([onThisThread] {
        if (QThread::currentThread() == qApp->thread())
            ++*onThisThread;
    });
    struct Unhook
    {
        ~Unhook() { VdirEventStore::setScanHookForTesting(nullptr); }
    } unhook;

    const auto errands = bridge->createReminderList("Errands");
    ASSERT_TRUE(errands.has_value());
    QStringList lists;
    for (const auto &l : bridge->reminderLists())
        lists << l.title;
    EXPECT_EQ(lists, (QStringList{"Errands", "School"}));

    QSignalSpy open(bridge.get(), &AppleCalendarBridge::openRemindersChanged);
    bridge->addReminder("Buy stamps", *errands);
    EXPECT_FALSE(bridge->reminderError().has_value());
    ASSERT_TRUE(open.wait(5000));
    EXPECT_EQ(openTitles(), QStringList{"Buy stamps"});
    const QString id = bridge->openReminders().first().id;
    EXPECT_EQ(bridge->reminderDraft(id).listID, *errands);

    bridge->setReminderCompleted(id, true);
    EXPECT_TRUE(bridge->openReminders().isEmpty());
    EXPECT_TRUE(store->reminder(id)->isCompleted);
    EXPECT_EQ(*onThisThread, 0);
}
