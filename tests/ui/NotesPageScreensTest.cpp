#include "FakeEventStore.h"
#include "FakeScriptRunner.h"
#include "ScreenshotChecks.h"
#include "SharedAppState.h"
#include "TestLane.h"

#include "KeyedAI.h"
#include "account/AgeGate.h"
#include "calendar/AppleCalendarBridge.h"
#include "foundation/Clock.h"
#include "notes/AppleNotesListModel.h"
#include "notes/AppleNotesService.h"

#include <QQmlContext>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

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
        store.reminders = {reminder("Read chapter 4", "L1",
                                    EventStore::DateComponents{today.year(), today.month(), today.day(), 9, 0}, 1),
                           reminder("Lab report", "L1",
                                    EventStore::DateComponents{today.year(), today.month(), today.day(), 18, 0}, 0),
                           reminder("Buy groceries", "L2", std::nullopt, 0),
                           reminder("Essay draft", "L1",
                                    EventStore::DateComponents{today.addDays(2).year(), today.addDays(2).month(),
                                                               today.addDays(2).day(), std::nullopt, std::nullopt},
                                    5)};
        for (auto &r : store.reminders)
            for (const auto &l : store.reminderLists)
                if (l.id == r.calendarId)
                    r.calendar = l;
        bridge = std::make_unique<AppleCalendarBridge>(&store, &clock, prefs());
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
    static EventStore::Reminder reminder(const QString &title, const QString &list, std::optional<EventStore::DateComponents> due,
                                         int priority)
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
    // Loads the page and waits until the reminders of the calendar folder are read.
    void loadWithReminders(QSize size)
    {
        load(size);
        QSignalSpy loaded(bridge.get(), &AppleCalendarBridge::openRemindersChanged);
        if (bridge->openReminders().isEmpty()) {
            ASSERT_TRUE(loaded.wait(30000));
        }
    }

    ManualClock clock{QDateTime(QDate(2026, 12, 14), QTime(14, 0))};
    FakeEventStore store;
    std::unique_ptr<SharedAppState> state;
    std::unique_ptr<AppleCalendarBridge> bridge;
};

namespace {
const QList<QSize> kSizes = {QSize(1140, 740), QSize(1600, 1000)};

QString sizeName(QSize s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

} // namespace

TEST_F(NotesPageScreens, NotesEditorAndGroupedReminders)
{
    state->addNote();
    state->updateNote(state->noteList().first().id, "Physics revision", "Kinematics, then the two past papers.\nAsk about Q7.");
    clock.advanceSeconds(-3 * 24 * 3600);
    state->addNote();
    state->updateNote(state->noteList().first().id, "", "Buy index cards");
    clock.advanceSeconds(3 * 24 * 3600);
    state->addNote(); // open, blank: the editor takes the title field's focus
    for (const QSize size : kSizes) {
        SCOPED_TRACE(qPrintable(sizeName(size)));
        ASSERT_NO_FATAL_FAILURE(loadWithReminders(size));
        const QImage shot = shoot("notes-page-" + sizeName(size));
        for (const char *part : {"notesColumn", "noteEditor", "remindersColumn", "reminderRows", "appleNotesSection"}) {
            const QRect r = rectOf(part);
            ASSERT_FALSE(r.isEmpty()) << part;
            EXPECT_GT(inkedPixels(shot, r), 400) << part;
        }
        EXPECT_TRUE(rectOf("reminderAccessCard").isEmpty());
        checkScreen({"Notes & Reminders", "Your notes, and every reminder from your reminder lists.", "NOTES", "New Note",
                     "Title", "Write something…", "Delete", "Done", "Untitled", "REMINDERS", "All Lists", "Add a reminder…",
                     "Show completed (last 30 days)", "NO DATE", "Physics revision", "Buy index cards", "Read chapter 4",
                     "Pages 80 to 112", "GNOTE", "Gnote isn't installed, so its notes can't be read on this computer."});
    }
}

// The notes column with Gnote's notes read: the section's title with its count, one card per
// note, newest first, each with its title (or "Untitled"), its preview cut at two lines and when
// it was edited; a card without a preview is only two lines high.
TEST_F(NotesPageScreens, GnoteNotesRead)
{
    FakeScriptRunner gnote;
    gnote.notesApp = true;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto list = [](const QVariantList &items) {
        ScriptResult r;
        r.listValue = items;
        return r;
    };
    gnote.notesListing = list({QVariant(QVariantList{
        QVariant(QVariantList{"note://gnote/old", "note://gnote/physics", "note://gnote/untitled"}),
        QVariant(QVariantList{"Reading list", "Physics revision", ""}),
        QVariant(QVariantList{now.addDays(-9), now.addDays(-1), now.addDays(-3)}),
    })});
    const QString longText = QStringLiteral("Reading list\n") +
        QStringLiteral("Chapter four of the set text, then the two essays on the reading list, and notes on each "
                       "for the seminar. ")
            .repeated(3);
    gnote.notesTexts = list({"Physics revision\nKinematics, then the two past papers.\nAsk about Q7.", "", longText});
    TestLane lane;
    AppleNotesService notes(&gnote, prefs(), standInAccount(), lane);
    AppleNotesService *before = AppleNotesService::shared();
    AppleNotesService::setShared(&notes);
    notes.activateAccount();
    ASSERT_TRUE(lane.settle());
    notes.connect();
    ASSERT_TRUE(lane.settle());
    ASSERT_EQ(notes.notes().size(), 3);

    for (const QSize size : kSizes) {
        SCOPED_TRACE(qPrintable(sizeName(size)));
        ASSERT_NO_FATAL_FAILURE(loadWithReminders(size));
        scrollPageTo("notesPage", "appleNotesSection");
        const QImage shot = shoot("notes-page-gnote-" + sizeName(size));
        const QList<QQuickItem *> cards = allNamed("appleNotesCard");
        ASSERT_EQ(cards.size(), 3);
        EXPECT_EQ(cards[0]->property("accessibleName"), "Physics revision");
        EXPECT_EQ(cards[1]->property("accessibleName"), "Untitled");
        EXPECT_EQ(cards[2]->property("accessibleName"), "Reading list");
        for (QQuickItem *card : cards) {
            const QRect r = card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).toRect();
            EXPECT_GT(inkedPixels(shot, r.intersected(shot.rect())), 300);
        }
        // Title and date only, against title, two preview lines and date.
        EXPECT_LT(cards[1]->height(), cards[0]->height());
        EXPECT_GT(cards[2]->height(), cards[0]->height());
        checkScreen({"GNOTE", "3", "Disconnect", "Physics revision", "Kinematics, then the two past papers. Ask about Q7.",
                     "Untitled", "Reading list", "Chapter four of the set text", "Edited yesterday", "Edited 3 days ago",
                     AppleNotesListModel::editedText(now.addDays(-9), QDateTime::currentDateTimeUtc())});
    }
    closeScene();
    AppleNotesService::setShared(before);
}

TEST_F(NotesPageScreens, ReminderEditorSheet)
{
    for (const QSize size : kSizes) {
        SCOPED_TRACE(qPrintable(sizeName(size)));
        ASSERT_NO_FATAL_FAILURE(loadWithReminders(size));
        QQuickItem *column = named("remindersColumn");
        ASSERT_TRUE(column);
        ReminderDraft draft = bridge->reminderDraft(QStringLiteral("Read chapter 4"));
        draft.hasAlert = true;
        ASSERT_TRUE(QMetaObject::invokeMethod(column, "openEditor", Q_ARG(QVariant, QVariant::fromValue(draft))));
        // The pickers are web pages: give them time to draw.
        settleUntil([&] { return !rectOf("reminderEditor").isEmpty(); }, 6000, 100);
        waitPagesShown("reminderEditor", 20000);
        const QImage shot = shoot("reminder-editor-" + sizeName(size));
        const QRect sheet = rectOf("reminderEditor");
        ASSERT_FALSE(sheet.isEmpty());
        EXPECT_GT(inkedPixels(shot, sheet), 3000);
        EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(sheet)) << "the sheet leaves the window";
        for (const char *control : {"reminderListPicker", "reminderDayField", "reminderTimeField", "reminderCancelButton"})
            EXPECT_FALSE(rectOf(control).isEmpty()) << control;
        checkScreen({"Reminder Details", "Read chapter 4", "Pages 80 to 112", "List", "School", "Date", "Time", "Repeat", "Alert",
                     "Notify at the due time", "Priority", "Link", "https://", "Delete", "Cancel", "Save"});
        // Delete asks first, in this desktop's words.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, rectOf("reminderDeleteButton").center());
        QObject *confirm = named("reminderEditor")->findChild<QObject *>(QStringLiteral("reminderDeleteConfirm"));
        ASSERT_TRUE(confirm);
        ASSERT_TRUE(settleUntil([&] { return confirm->property("opened").toBool(); }, 3000));
        checkScreen({"Delete this reminder?", "Cancel", "Delete"});
        QMetaObject::invokeMethod(confirm, "close");
        settleUntil([&] { return !confirm->property("visible").toBool(); }, 3000);
    }
}

// The day and the time are typed from the keyboard: a month ahead is one entry; a text that
// names no day is marked and changes nothing; Up and Down step them.
TEST_F(NotesPageScreens, ReminderEditorTakesATypedDayAndTime)
{
    struct DefaultLocale
    {
        QLocale before;
        ~DefaultLocale() { QLocale::setDefault(before); }
    } restore;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_NO_FATAL_FAILURE(loadWithReminders(QSize(1140, 740)));
    QQuickItem *column = named("remindersColumn");
    ASSERT_TRUE(column);
    ReminderDraft draft = bridge->reminderDraft(QStringLiteral("Read chapter 4"));
    draft.hasDate = true;
    draft.hasTime = true;
    draft.date = QDateTime(QDate(2026, 3, 6), QTime(14, 30));
    ASSERT_TRUE(QMetaObject::invokeMethod(column, "openEditor", Q_ARG(QVariant, QVariant::fromValue(draft))));
    ASSERT_TRUE(settleUntil([&] { return !rectOf("reminderDayField").isEmpty(); }, 6000));
    QQuickItem *day = named("reminderDayField");
    QQuickItem *time = named("reminderTimeField");
    ASSERT_TRUE(day && time);
    EXPECT_EQ(day->property("text").toString(), "3/6/2026");
    const auto typeInto = [&](QQuickItem *field, const QString &text) {
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
        ASSERT_TRUE(field->hasActiveFocus());
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
        QTest::keyClick(window.get(), Qt::Key_Return);
    };
    typeInto(day, "4/6/26");
    EXPECT_EQ(day->property("text").toString(), "4/6/2026");
    EXPECT_FALSE(day->property("invalid").toBool());
    checkScreen({"Mon"});
    typeInto(time, "9:05 am");
    EXPECT_EQ(time->property("text").toString(), QLocale().toString(QTime(9, 5), QLocale().timeFormat(QLocale::ShortFormat)));
    QTest::keyClick(window.get(), Qt::Key_Home);
    QTest::keyClick(window.get(), Qt::Key_Up);
    EXPECT_EQ(time->property("text").toString(), QLocale().toString(QTime(10, 5), QLocale().timeFormat(QLocale::ShortFormat)));

    // Not a day: marked, and the field it leaves shows the day as it was.
    typeInto(day, "4/31/2026");
    EXPECT_TRUE(day->property("invalid").toBool());
    shoot("reminder-editor-typed-day-refused");
    QTest::keyClick(window.get(), Qt::Key_Down); // refused text: no step
    EXPECT_EQ(day->property("text").toString(), "4/31/2026");
    time->forceActiveFocus();
    EXPECT_FALSE(day->property("invalid").toBool());
    EXPECT_EQ(day->property("text").toString(), "4/6/2026");
    day->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Down);
    EXPECT_EQ(day->property("text").toString(), "4/5/2026");
    shoot("reminder-editor-typed");
}

// The list menu and the "New List" prompt, drawn dark.
TEST_F(NotesPageScreens, ListMenuAndNewListPrompt)
{
    ASSERT_NO_FATAL_FAILURE(loadWithReminders(QSize(1140, 740)));
    QQuickItem *button = named("reminderListMenuButton");
    ASSERT_TRUE(button);
    button->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Space);
    QObject *listMenu = window->findChild<QObject *>(QStringLiteral("reminderListMenu"));
    ASSERT_TRUE(listMenu);
    settleUntil([&] { return listMenu->property("opened").toBool(); }, 3000);
    ASSERT_TRUE(listMenu->property("opened").toBool()) << "Space on the list button opens the menu";
    shoot("reminder-list-menu");
    checkScreen({"All Lists", "Home", "School", "New List…"});
    QTest::keyClick(window.get(), Qt::Key_Escape);

    QObject *prompt = window->findChild<QObject *>(QStringLiteral("newListPrompt"));
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(QMetaObject::invokeMethod(prompt, "open"));
    settleFor(400);
    shoot("new-list-prompt");
    checkScreen({"New List", "Adds a new reminder list.", "List name", "Cancel", "Create"});
}

// Every clickable text of the page is reached by Tab and has a name.
TEST_F(NotesPageScreens, ClickableTextsAreNamedFocusableButtons)
{
    state->addNote();
    state->updateNote(state->noteList().first().id, "Physics revision", "Kinematics");
    state->setSelectedNoteIdText(QString()); // listed, not open
    ASSERT_NO_FATAL_FAILURE(loadWithReminders(QSize(1140, 740)));
    settleFor(300);
    QStringList unreachable;
    QList<QQuickItem *> queue{window->contentItem()};
    while (!queue.isEmpty()) {
        QQuickItem *item = queue.takeFirst();
        if (!item->isVisible())
            continue;
        queue += item->childItems();
        const QVariant role = item->property("accessibleName");
        const bool clickable = item->inherits("QQuickMouseArea") || item->inherits("QQuickTapHandler");
        if (!clickable)
            continue;
        // The clickable area belongs to the item that holds it; that one must take the focus.
        QQuickItem *owner = item->parentItem();
        if (owner && !(owner->activeFocusOnTab() || owner->inherits("QQuickControl")))
            unreachable << QString::fromLatin1(owner->metaObject()->className()) + " " + owner->objectName();
        Q_UNUSED(role);
    }
    EXPECT_EQ(unreachable, QStringList());

    // Tab through the page: every stop has a name, and Enter on the first note opens it.
    QStringList unnamed;
    QStringList stops;
    window->contentItem()->forceActiveFocus();
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QQuickItem *focused = window->activeFocusItem();
        if (!focused)
            continue;
        const QString name = focused->property("accessibleName").toString();
        stops << QString::fromLatin1(focused->metaObject()->className()) + ":" + name;
        if (focused->property("accessibleName").isValid() && name.isEmpty())
            unnamed << QString::fromLatin1(focused->metaObject()->className());
        if (name == QLatin1String("Physics revision")) {
            QTest::keyClick(window.get(), Qt::Key_Return);
            EXPECT_EQ(state->selectedNoteId(), state->noteList().first().id);
            break;
        }
    }
    EXPECT_EQ(unnamed, QStringList());
    EXPECT_EQ(state->selectedNoteId(), state->noteList().first().id)
        << "Tab never reached the note: " << qPrintable(stops.join(", "));
}

// The reminders column for a student of 15 (a key stored before), one of 19 without a key and one
// of 19 with a key, today being 14 December 2026: only the last is offered the digest.
TEST_F(NotesPageScreens, RemindersDigestForAStudentOf15OneOf19WithoutAKeyAndOneWithAKey)
{
    AgeGate gate(&clock, prefs(), standInAccount(), nullptr);
    KeyedAI ai(&gate);
    AITaskFormatter *sharedAI = AITaskFormatter::shared();
    AgeGate *sharedGate = AgeGate::shared();
    AITaskFormatter::setShared(&ai);
    AgeGate::setShared(&gate);
    // The page goes before the services it reads, however the test ends.
    struct Restore
    {
        std::function<void()> undo;
        ~Restore() { undo(); }
    } restore{[&] {
        closeScene();
        AITaskFormatter::setShared(sharedAI);
        AgeGate::setShared(sharedGate);
    }};

    const struct
    {
        const char *who;
        int birthYear;
        bool key;
    } students[] = {{"15", 2011, true}, {"19-no-key", 2007, false}, {"19-with-key", 2007, true}};
    for (const auto &student : students) {
        gate.save(6, student.birthYear);
        ai.setKey(student.key);
        const bool offered = student.birthYear == 2007 && student.key;
        for (const QSize size : kSizes) {
            SCOPED_TRACE(std::string(student.who) + " at " + sizeName(size).toStdString());
            ASSERT_NO_FATAL_FAILURE(loadWithReminders(size));
            const QImage shot = shoot(QStringLiteral("notes-digest-%1-").arg(QLatin1String(student.who)) + sizeName(size));
            const QRect column = rectOf("remindersColumn");
            ASSERT_FALSE(column.isEmpty());
            EXPECT_GT(inkedPixels(shot, column), 400);
            EXPECT_EQ(!rectOf("remindersDigest").isEmpty(), offered);
            if (offered) {
                EXPECT_TRUE(column.contains(rectOf("remindersDigest")));
                checkScreen({"REMINDERS", "Reminders digest", "Write Digest", "Add a reminder…"});
            } else {
                checkScreen({"REMINDERS", "Connected to your reminder lists", "Add a reminder…", "Read chapter 4"});
            }
        }
    }
}
