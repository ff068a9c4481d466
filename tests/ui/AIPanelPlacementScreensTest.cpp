// The AI digest panels where their pages place them, and the countdown's end confirmation,
// drawn on a real X server. Run by the "ai_placement_screens_xvfb" test; the pictures are kept
// where SARVEL_AI_PLACEMENT_SHOT_DIR points.
#include "FakeEventStore.h"
#include "StandInServices.h"
#include "ScreenshotChecks.h"
#include "SharedAppState.h"
#include "ShownCanvas.h"

#include "account/AgeGate.h"
#include "ai/AIDigestStore.h"
#include "ai/AITaskFormatter.h"
#include "calendar/AppleCalendarBridge.h"
#include "foundation/Clock.h"

#include <QMutex>
#include <QSignalSpy>

namespace {

// A client whose provider the test names; nothing is sent from these pictures.
class NamedProviderAI : public AITaskFormatter
{
public:
    explicit NamedProviderAI(AgeGate *gate) : AITaskFormatter(standInAIServices(gate)) {}
    void name(Provider p)
    {
        m_provider = p;
        emit providerChanged();
    }
};

// Finished digests put straight into the store, so the pages show written panels without a
// request. The tests look for phrases from these texts on screen, so change both together.
const QString kRemindersDigest = QStringLiteral(
    "### Do first\n- **Lab report** is due at 6 PM today.\n- Read chapter 4 before class.\n\n"
    "### Later this week\n1. Essay draft (School), due Wednesday.\n2. Buy groceries when you can.");
// Agrees with the fixture's data: Tuesday holds the study group and the orthodontist, and the
// essay is due that day at 15:00.
const QString kWeekDigest = QStringLiteral(
    "### This week\n- Tuesday is busy: study group, then the orthodontist.\n"
    "- Start the **persuasive essay** tonight; it is due tomorrow at 3 PM.\n\n"
    "### Plan\n1. Lab report on Thursday morning.\n2. Review for the Unit 4 quiz on Wednesday evening.");

class AIPanelPlacementScreens : public ScreenshotTest
{
protected:
    AIPanelPlacementScreens() : ScreenshotTest("SARVEL_AI_PLACEMENT_SHOTS", "SARVEL_AI_PLACEMENT_SHOT_DIR") {}

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        // A skipped run builds nothing below; TearDown asks the same question before it takes
        // anything down.
        if (!running())
            return;
        state = std::make_unique<SharedAppState>(&clock, QStringLiteral("acct-1"));
        CanvasAPIManager::setShared(&canvas);
        gate = std::make_unique<AgeGate>(&clock, Preferences::standard(), standInAccount(), nullptr);
        // 1990 lies 36 years before the fixture clock's 2026, so the gate starts with an adult and
        // the panels may show.
        gate->save(4, 1990);
        AgeGate::setShared(gate.get());
        ai = std::make_unique<NamedProviderAI>(gate.get());
        ai->name(AITaskFormatter::Provider::Claude);
        AITaskFormatter::setShared(ai.get());
        AIDigestStore::setShared(&digests);

        // Access, the linked setting, lists and events are all in place before the bridge is built
        // on this store.
        store.eventAuth = EventStore::Authorization::FullAccess;
        store.reminderAuth = EventStore::Authorization::FullAccess;
        prefs()->setValue(AppleCalendarBridge::appleCalendarLinkedKey, true);
        store.reminderLists = {{"L1", "School", EventStore::Rgba{120, 160, 255, 255}, true, "local"},
                               {"L2", "Home", EventStore::Rgba{250, 190, 90, 255}, true, "local"}};
        store.eventCalendars = {{"home", "Home", EventStore::Rgba{90, 160, 255, 255}, true, "local"}};
        store.sourceList = {{"local", "On this computer", EventStore::SourceKind::Local}};
        // Days count from the fixture's clock, so due dates and events fall on the same weekdays
        // in every run.
        const QDate today = clock.now().date();
        auto reminder = [&](const QString &title, const QString &list, std::optional<EventStore::DateComponents> due) {
            EventStore::Reminder r;
            // The title doubles as the identifier, so two reminders must not share one.
            r.identifier = title;
            r.calendarId = list;
            r.title = title;
            r.due = due;
            // Copies the list whose id matches; an unknown id leaves the reminder's list at its
            // default.
            for (const auto &l : store.reminderLists)
                if (l.id == list)
                    r.calendar = l;
            return r;
        };
        // Without an hour the minute is left out too, which makes a due date with no time:
        // on(today, 9) is 14 December at 9:00, while on(today.addDays(2), std::nullopt) is just 16
        // December.
        auto on = [](QDate d, std::optional<int> hour) {
            return EventStore::DateComponents{d.year(), d.month(), d.day(), hour, hour ? std::optional<int>(0) : std::nullopt};
        };
        // With the clock at 14:00 these cover four cases: a time already past today, one still to
        // come, a date without a time, and no due date.
        store.reminders = {reminder("Read chapter 4", "L1", on(today, 9)), reminder("Lab report", "L1", on(today, 18)),
                           reminder("Essay draft", "L1", on(today.addDays(2), std::nullopt)),
                           reminder("Buy groceries", "L2", std::nullopt)};
        auto event = [&](const QString &title, int day, int hour, int minutes) {
            EventStore::Event e;
            e.identifier = title;
            e.title = title;
            // Day and hour are offsets from today's midnight: the orthodontist (1, 11, 45) runs
            // from 11:00 to 11:45 on 15 December.
            e.start = today.startOfDay().addDays(day).addSecs(hour * 3600);
            e.end = e.start.addSecs(minutes * 60);
            e.calendar = store.eventCalendars.first();
            return e;
        };
        store.eventList = {event("Soccer practice", 0, 15, 90), event("Study group", 1, 9, 60), event("Orthodontist", 1, 11, 45),
                           event("Band", 2, 13, 120)};
        bridge = std::make_unique<AppleCalendarBridge>(&store, &clock, prefs());
        AppleCalendarBridge::setShared(bridge.get());
    }

    void TearDown() override
    {
        if (!running())
            return;
        // The scene goes before anything its page reads. Each shared pointer is then cleared
        // before its object is deleted, so none is left dangling, and the AI client goes before
        // the gate it was built with.
        closeScene();
        AppleCalendarBridge::setShared(nullptr);
        bridge.reset();
        AIDigestStore::setShared(nullptr);
        AITaskFormatter::setShared(nullptr);
        ai.reset();
        AgeGate::setShared(nullptr);
        gate.reset();
        CanvasAPIManager::setShared(nullptr);
        state.reset();
        ScreenshotTest::TearDown();
    }

    // Reminders may reach the bridge some time after the page loads, so tests wait for the first
    // one before they take a picture.
    bool remindersLoaded()
    {
        return settleUntil([&] { return !bridge->openReminders().isEmpty(); }, 5000);
    }

    // A Monday, which the digest texts rely on: tomorrow is Tuesday, and the essay draft due in
    // two days falls on Wednesday.
    ManualClock clock{QDateTime(QDate(2026, 12, 14), QTime(14, 0))};
    ShownCanvas canvas;
    FakeEventStore store;
    AIDigestStore digests;
    std::unique_ptr<SharedAppState> state;
    std::unique_ptr<NamedProviderAI> ai;
    std::unique_ptr<AgeGate> gate;
    std::unique_ptr<AppleCalendarBridge> bridge;
};

TEST_F(AIPanelPlacementScreens, RemindersDigestUnderTheConnectionLine)
{
    digests.setReminders({kRemindersDigest, QDateTime::currentDateTime().addSecs(-300)});
    load("MeboProjectStudioView { objectName: 'subject'; anchors.fill: parent }", QSize(1200, 1250));
    // A fatal assertion inside load() returns only from load(); this one ends the test as well.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(remindersLoaded());
    const QImage shot = shoot("notes-page-reminders-digest");
    const QRect column = rectOf("remindersColumn");
    const QRect digest = rectOf("remindersDigest");
    const QRect addField = rectOf("addReminderField");
    // An empty rectangle means the panel is not shown, and the position checks below would then
    // prove nothing.
    ASSERT_FALSE(digest.isEmpty());
    EXPECT_TRUE(column.contains(digest));
    EXPECT_LT(digest.bottom(), addField.top()); // after the connection line, before the add field
    EXPECT_GT(inkedPixels(shot, digest), 3000);
    checkScreen({"Reminders digest", "Do first", "Lab report", "is due at 6 PM today.", "Later this week",
                 "Essay draft (School), due Wednesday.", "Write Again", "Written by Claude"});

    // An age known to be under 18 takes the panel away at once.
    gate->save(4, 2012);
    // 2012 is only 14 years before the fixture clock's year. The page is not loaded again, so the
    // open panel has to react to the gate by itself.
    EXPECT_TRUE(settleUntil([&] { return rectOf("remindersDigest").isEmpty(); }, 2000));
}

TEST_F(AIPanelPlacementScreens, WeekDigestBetweenTheWeekAndTheReminders)
{
    const QDateTime today = clock.now().date().startOfDay();
    CanvasAssignment essay;
    essay.id = "api-1";
    essay.title = "Persuasive essay: first draft";
    essay.courseName = "English 10";
    // 15 December at 15:00, the "tomorrow at 3 PM" of the week digest's text.
    essay.dueDate = today.addDays(1).addSecs(15 * 3600);
    canvas.show({essay});
    digests.setWeek({kWeekDigest, QDateTime::currentDateTime().addSecs(-3600)});
    load("MeboCalendarTimelineView { objectName: 'subject'; anchors.fill: parent }", QSize(1200, 1500));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(remindersLoaded());
    // The week can be slow to appear, hence the long limit; a width above zero shows that it has
    // been laid out and not merely created.
    ASSERT_TRUE(settleUntil([&] { return named("weekSwitch") && named("weekSwitch")->implicitWidth() > 0; }, 60000));
    const QImage shot = shoot("calendar-page-week-digest", 1200);
    const QRect week = rectOf("weekSwitch");
    const QRect digest = rectOf("weekDigestCard");
    const QRect reminders = rectOf("calendarReminders");
    ASSERT_FALSE(digest.isEmpty());
    ASSERT_FALSE(reminders.isEmpty());
    // Strict comparisons, so the week, the digest and the reminders must follow one another down
    // the page without overlapping.
    EXPECT_LT(week.bottom(), digest.top());
    EXPECT_LT(digest.bottom(), reminders.top());
    EXPECT_GT(inkedPixels(shot, digest), 3000);
    checkScreen({"Week digest", "This week", "Tuesday is busy: study group, then the orthodontist.", "Plan",
                 "Review for the Unit 4 quiz on Wednesday evening.", "Write Again"});
}

// The countdown's end confirmation lays itself out once, without chasing its own width.
class CountdownConfirmScreens : public ScreenshotTest
{
protected:
    // Shares its two variables with the fixture above, so one setting governs both sets of
    // pictures.
    CountdownConfirmScreens() : ScreenshotTest("SARVEL_AI_PLACEMENT_SHOTS", "SARVEL_AI_PLACEMENT_SHOT_DIR") {}

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (running())
            session = std::make_unique<SharedSession>(stateServices(Clock::system()));
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        session.reset();
        ScreenshotTest::TearDown();
    }
    std::unique_ptr<SharedSession> session;

    // Messages may come from the web engine's threads too; each goes on to the handler before
    // (the test kit's QML message check).
    static void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            // The lock is held only for the append. It is not recursive, so a next handler that
            // logged a message itself would deadlock if it were called under it.
            QMutexLocker lock(&s_lock);
            s_messages.append(message);
        }
        // Still null for a message that arrives between the installing of this handler and the
        // storing of the one before; such a message is kept but not passed on.
        if (s_next)
            s_next(type, context, message);
    }
    static QStringList messages()
    {
        // Returns a copy made under the lock, so the caller can search it while other threads go
        // on appending.
        QMutexLocker lock(&s_lock);
        return s_messages;
    }
    // Static because Qt takes the message handler as a plain function pointer, with no object to
    // carry state.
    static inline QMutex s_lock;
    static inline QStringList s_messages;
    static inline QtMessageHandler s_next = nullptr;
};

TEST_F(CountdownConfirmScreens, EndConfirmationHasNoBindingLoop)
{
    // Starts a session in the shared manager before the view loads, so there is one to end; it is
    // reset by hand further down.
    MeboAppStateManager::shared()->startSession(QStringLiteral("Write the essay introduction"), 25, QString(), false);
    s_messages.clear();
    // Installed before the load, so that loops reported while the view is being created are caught
    // too.
    s_next = qInstallMessageHandler(capture);
    load("FocusCountdownView { objectName: 'subject'; anchors.fill: parent }", QSize(1100, 720));
    // A missing view or model gives null here and is asserted only after the cleanup below, so a
    // failure cannot leave the handler installed or the session running.
    QObject *countdown = named("subject") ? named("subject")->property("viewModel").value<QObject *>() : nullptr;
    if (countdown)
        countdown->setProperty("confirmingEnd", true);
    const QImage shot = shoot("countdown-end-confirmation");
    checkScreen({"End this session now?", "Your focused time so far is saved, and the Shield and Do Not Disturb turn off.",
                 "Keep Going", "End Session"});
    // The dialog's state and frame are copied out now, because closing the scene destroys it
    // before the checks are made.
    QObject *dialog = window->findChild<QObject *>(QStringLiteral("endConfirmation"));
    const bool opened = dialog && dialog->property("opened").toBool();
    const QRect box = dialog ? QRect(dialog->property("x").toInt(), dialog->property("y").toInt(),
                                     dialog->property("width").toInt(), dialog->property("height").toInt())
                             : QRect();
    // Put back before the scene closes, so messages from the closing go straight to the earlier
    // handler and are not searched for loops.
    qInstallMessageHandler(s_next);
    closeScene();
    MeboAppStateManager::shared()->resetTimer();
    MeboAppStateManager::shared()->setIsCountdownPresented(false);
    ASSERT_TRUE(countdown);

    // Matches the wording of the QML engine's own warning, "Binding loop detected".
    const QStringList loops = messages().filter(QStringLiteral("Binding loop"));
    EXPECT_TRUE(loops.isEmpty()) << qPrintable(loops.join('\n'));
    EXPECT_TRUE(opened);
    // Without a dialog the box is a default QRect of width 0, so the test ends here before
    // counting pixels.
    ASSERT_GT(box.width(), 200);
    EXPECT_GT(inkedPixels(shot, box), 500); // the dialog draws its texts and buttons
}

} // namespace
