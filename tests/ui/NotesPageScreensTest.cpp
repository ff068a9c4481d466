#include "FakeEventStore.h"
#include "ScreenshotChecks.h"
#include "SharedAppState.h"

#include "calendar/AppleCalendarBridge.h"
#include "foundation/Clock.h"

#include <QSignalSpy>

// The notes and reminders page under Xvfb, with notes, an open note and grouped reminders; the
// picture is kept where SARVEL_NOTES_SHOT_DIR points.
class NotesPageScreens : public ScreenshotTest
{
protected:
    NotesPageScreens() : ScreenshotTest("SARVEL_WEB_PAGES_TEST", "SARVEL_NOTES_SHOT_DIR") { shotSettleMs = 800; }

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        state = std::make_unique<SharedAppState>(&clock, QStringLiteral("acct-1"));
        state->setSelectedTab(QStringLiteral("notes"));

        store.eventAuth = EventStore::Authorization::FullAccess;
        store.reminderAuth = EventStore::Authorization::FullAccess;
        store.reminderLists = {{"L1", "School", EventStore::Rgba{120, 160, 255, 255}, true, "local"},
                               {"L2", "Home", EventStore::Rgba{250, 190, 90, 255}, true, "local"}};
        store.sourceList = {{"local", "On this computer", EventStore::SourceKind::Local}};
        const QDate today = clock.now().date();
        store.reminders = {reminder("Read chapter 4", "L1", EventStore::DateComponents{today.year(), today.month(), today.day(), 9, 0}, 1),
                           reminder("Lab report", "L1", EventStore::DateComponents{today.year(), today.month(), today.day(), 18, 0}, 0),
                           reminder("Buy groceries", "L2", std::nullopt, 0),
                           reminder("Essay draft", "L1", EventStore::DateComponents{today.addDays(2).year(), today.addDays(2).month(),
                                                          today.addDays(2).day(), std::nullopt, std::nullopt}, 5)};
        for (auto &r : store.reminders)
            for (const auto &l : store.reminderLists)
                if (l.id == r.calendarId)
                    r.calendar = l;
        bridge = std::make_unique<AppleCalendarBridge>(&store, &clock);
        AppleCalendarBridge::setShared(bridge.get());
    }
    void TearDown() override
    {
        closeScene();
        AppleCalendarBridge::setShared(nullptr);
        bridge.reset();
        state.reset();
        ScreenshotTest::TearDown();
    }
    static EventStore::Reminder reminder(const QString &title, const QString &list,
                                         std::optional<EventStore::DateComponents> due, int priority)
    {
        EventStore::Reminder r;
        r.identifier = title;
        r.calendarId = list;
        r.title = title;
        r.due = due;
        r.priority = priority;
        if (title == "Read chapter 4")
            r.notes = QString("Pages 80 to 112\nthen the questions");
        return r;
    }
    void load(QSize size = QSize(1200, 1000)) { ScreenshotTest::load("MeboProjectStudioView { anchors.fill: parent }", size); }

    ManualClock clock{QDateTime(QDate(2026, 12, 14), QTime(14, 0))};
    FakeEventStore store;
    std::unique_ptr<SharedAppState> state;
    std::unique_ptr<AppleCalendarBridge> bridge;
};

TEST_F(NotesPageScreens, NotesEditorAndGroupedReminders)
{
    state->addNote();
    state->updateNote(state->noteList().first().id, "Physics revision", "Kinematics, then the two past papers.\nAsk about Q7.");
    clock.advanceSeconds(-3 * 24 * 3600);
    state->addNote();
    state->updateNote(state->noteList().first().id, "", "Buy index cards");
    clock.advanceSeconds(3 * 24 * 3600);
    state->addNote(); // open, blank: the editor takes the title field's focus
    load();
    QSignalSpy loaded(bridge.get(), &AppleCalendarBridge::openRemindersChanged);
    if (bridge->openReminders().isEmpty()) {
        ASSERT_TRUE(loaded.wait(5000));
    }
    const QImage shot = shoot("notes-page");
    for (const char *part : {"notesColumn", "noteEditor", "remindersColumn", "reminderRows", "appleNotesSection"}) {
        const QRect r = rectOf(part);
        ASSERT_FALSE(r.isEmpty()) << part;
        EXPECT_GT(inkedPixels(shot, r), 400) << part;
    }
    EXPECT_TRUE(rectOf("reminderAccessCard").isEmpty());
}

TEST_F(NotesPageScreens, ReminderEditorSheet)
{
    load();
    QSignalSpy loaded(bridge.get(), &AppleCalendarBridge::openRemindersChanged);
    if (bridge->openReminders().isEmpty()) {
        ASSERT_TRUE(loaded.wait(5000));
    }
    QQuickItem *column = named("remindersColumn");
    ASSERT_TRUE(column);
    const ReminderDraft draft = bridge->reminderDraft(QStringLiteral("Read chapter 4"));
    ASSERT_TRUE(QMetaObject::invokeMethod(column, "openEditor", Q_ARG(QVariant, QVariant::fromValue(draft))));
    // The pickers are web pages: give them time to draw.
    settleUntil([&] { return !rectOf("reminderEditor").isEmpty(); }, 6000, 100);
    settleFor(3000);
    const QImage shot = shoot("reminder-editor");
    const QRect sheet = rectOf("reminderEditor");
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_GT(inkedPixels(shot, sheet), 3000);
}
