// Keys inside sheets and cards as a student presses them, on a real X server with a window manager:
// Escape and Return with the keyboard in a web-page picker of every sheet that holds one, the
// privacy and legal card's rows by Tab, and the create-account card's agreement box. Run by the
// "sheet_keys_screens_xvfb" test; skipped in the plain offscreen run. The pictures are kept where
// SARVEL_SHEET_KEYS_SHOT_DIR points.
#include "FakeAuthManager.h"
#include "FakeEventStore.h"
#include "FakeNotifier.h"
#include "ScreenshotChecks.h"
#include "SignedInGate.h"

#include "account/AgeGate.h"
#include "calendar/AppleCalendarBridge.h"
#include "design/IntroCover.h"
#include "guards/SessionGuards.h"
#include "habits/HabitForm.h"
#include "habits/HabitStore.h"
#include "habits/HabitTrackerModel.h"
#include "notes/ReminderEditorModel.h"
#include "session/MeboAppStateManager.h"
#include "signin/LegalCardModel.h"
#include "signin/LegalReaderModel.h"
#include "signin/LoginViewModel.h"

#include <QAccessible>
#include <QPointer>

// Drives sheets and cards with key presses and checks where the keyboard goes and what each key
// changes. The fixture loads a QML body into an active window; its focus checks start from the
// application's focus window, because the legal reader is a window of its own. The first test is a
// table whose rows each arrange a scene, find a picker and run once per key; the other two follow
// the legal rows and the agreement box. Shared services point at objects local to a test, so the
// scene must close and those pointers be put back before the objects are destroyed.
class SheetKeysScreens : public ScreenshotTest
{
protected:
    SheetKeysScreens() : ScreenshotTest("SARVEL_SHEET_KEYS_SHOTS", "SARVEL_SHEET_KEYS_SHOT_DIR") {}

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        IntroCover::shared()->setIsActive(false);
    }
    void TearDown() override
    {
        // The same test as in SetUp: a run that was never started closes no scene and skips the
        // base's TearDown.
        if (!running())
            return;
        closeScene();
        ScreenshotTest::TearDown();
    }

    // `body` in an active window of `size`, as the student's window.
    void show(const QByteArray &body, QSize size)
    {
        load(body, size);
        // Activation is only a request to the window manager and is granted later. Without the
        // wait below, focusWindow() could still be null or another window when the first key is
        // pressed.
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The window that has the keyboard: the scene's, or one it opened (the legal reader).
    static QQuickWindow *keyboardWindow() { return qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow()); }
    // Null when no window of the application has the keyboard, when that window is not a Qt Quick
    // one, or when nothing in it has active focus. Callers compare the pointer or test it first.
    static QQuickItem *focused()
    {
        QQuickWindow *w = keyboardWindow();
        return w ? w->activeFocusItem() : nullptr;
    }
    // True for the scope itself and for an item at any depth below it, so a picker counts as
    // reached when the focus sits on something it contains. A null scope or no focus gives false.
    static bool inside(QQuickItem *scope)
    {
        QQuickItem *item = focused();
        return scope && item && (item == scope || scope->isAncestorOf(item));
    }
    // Tab (or Shift+Tab), as a student presses it, until the keyboard is inside `item`.
    void tabInto(QQuickItem *item, const QString &key = QStringLiteral("Tab"))
    {
        // An item that already holds the keyboard gets no key at all. Otherwise at most 40 presses
        // are made, so a focus loop that misses the item ends in the failure below instead of
        // running for ever.
        for (int i = 0; i < 40 && !inside(item); ++i) {
            // Taken before the press so the wait can end as soon as focus moves. The wait's result
            // is not checked: a press that moves nothing within 3 seconds merely uses up one of
            // the 40 tries.
            QQuickItem *before = focused();
            ASSERT_NO_FATAL_FAILURE(pressKeys(key));
            settleUntil([&] { return focused() != before; }, 3000);
        }
        ASSERT_TRUE(inside(item)) << "Tab never reaches " << item->objectName().toStdString();
    }
    // The picker labelled `label` under the item called `under` (the pickers' pages load once
    // shown: each is waited for).
    QQuickItem *picker(const char *under, const QString &label)
    {
        // A missing root gives null rather than a failure, so callers can poll this function while
        // the sheet is still being built.
        QQuickItem *root = named(under);
        if (!root)
            return nullptr;
        QList<QQuickItem *> queue{root};
        // Breadth first: children join the end of the queue, so the match nearest the root wins.
        // The walk follows childItems(), the visual tree, where findChild() would follow QObject
        // ownership.
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            // The engine adds a suffix to the class name of a type written in QML, as in
            // JellyRadioPicker_QMLTYPE_12, so only the start is compared. The label then tells
            // several pickers in one sheet apart.
            if (QByteArray(item->metaObject()->className()).startsWith("JellyRadioPicker") &&
                item->property("label").toString() == label)
                return item;
            queue += item->childItems();
        }
        return nullptr;
    }
};

// Escape closes a sheet from anywhere inside it, its web-page pickers included; Return in a picker
// presses the sheet's default action where it has one and never chooses the option that has the
// keyboard. One row per sheet (and session layer) that holds a picker.
TEST_F(SheetKeysScreens, EscapeAndReturnInEveryWebPicker)
{
    // The clock and the two fakes are declared before the objects built on them, so they are
    // destroyed after them. They also live through every row, which means that what the fakes
    // record adds up from run to run.
    ManualClock clock{QDateTime(QDate(2026, 1, 7), QTime(16, 30))};
    FakeNotifier notifier;
    FakeEventStore events;
    // Each arrange step fills only the pointers its scene needs and the rest stay null; tidy()
    // empties them all before the next run.
    std::unique_ptr<SharedAppState> state;
    std::unique_ptr<HabitStore> habits;
    std::unique_ptr<AppleCalendarBridge> bridge;
    std::unique_ptr<SignedInGate> shell;
    // The process's own services, put back after each row.
    HabitStore *const habitsBefore = HabitStore::shared();
    AppleCalendarBridge *const bridgeBefore = AppleCalendarBridge::shared();
    Notifier *const notifierBefore = Notifier::shared();
    const auto habitWorld = [&] {
        Notifier::setShared(&notifier);
        state = std::make_unique<SharedAppState>(&clock);
        state->setSelectedTab(QStringLiteral("analytics"));
        habits = std::make_unique<HabitStore>(HabitStore::Services{&clock, &notifier});
        // The store is shared and filled before the view is loaded at the end, so the view finds
        // its habits from the start.
        HabitStore::setShared(habits.get());
        habits->activate(QStringLiteral("keys"));
        habits->completeOnboarding(HabitFeatures{}, true);
        ASSERT_NO_FATAL_FAILURE(show("HabitTrackerView { anchors.fill: parent }", {1140, 1000}));
    };
    // Looked up afresh on each call, because every run builds a new scene and an old model pointer
    // would not survive it. Null while the page is absent, which the rows' open checks allow for.
    const auto tracker = [&] {
        QQuickItem *page = named("habitTrackerView");
        return page ? qobject_cast<HabitTrackerModel *>(page->property("viewModel").value<QObject *>()) : nullptr;
    };
    // Returns a copy, as a lambda's plain auto return drops the reference, and reads the store
    // again on each call. The list must not be empty, so call it only after habitWorld() has run.
    const auto firstHabit = [&] { return habits->habits().first(); };
    const auto reminderWorld = [&] {
        state = std::make_unique<SharedAppState>(&clock, QStringLiteral("acct-1"));
        state->setSelectedTab(QStringLiteral("notes"));
        events.eventAuth = EventStore::Authorization::FullAccess;
        events.reminderAuth = EventStore::Authorization::FullAccess;
        // The records are tied by their ids: the reminder below names list L1, and this list names
        // the source "local" that the next line defines.
        events.reminderLists = {{"L1", "School", EventStore::Rgba{120, 160, 255, 255}, true, "local"}};
        events.sourceList = {{"local", "On this computer", EventStore::SourceKind::Local}};
        EventStore::Reminder r;
        r.identifier = QStringLiteral("Read chapter 4");
        r.calendarId = QStringLiteral("L1");
        r.calendar = events.reminderLists.first();
        r.title = QStringLiteral("Read chapter 4");
        events.reminders = {r};
        bridge = std::make_unique<AppleCalendarBridge>(&events, &clock, prefs());
        AppleCalendarBridge::setShared(bridge.get());
        ASSERT_NO_FATAL_FAILURE(show("MeboProjectStudioView { anchors.fill: parent }", {1140, 1000}));
        // The draft below is made from a reminder the bridge has read, so the reading has to
        // finish before the editor is opened.
        ASSERT_TRUE(settleUntil([&] { return !bridge->openReminders().isEmpty(); }, 5000)) << "the reminders were not read";
        QQuickItem *column = named("remindersColumn");
        ASSERT_TRUE(column);
        const ReminderDraft draft = bridge->reminderDraft(QStringLiteral("Read chapter 4"));
        // openEditor is a function of the QML item, so it is called by name, with its argument
        // wrapped in a QVariant as untyped QML parameters expect. The assertion catches a renamed
        // function, for which invokeMethod returns false.
        ASSERT_TRUE(QMetaObject::invokeMethod(column, "openEditor", Q_ARG(QVariant, QVariant::fromValue(draft))));
    };
    const auto reminderEditor = [&] {
        QQuickItem *sheet = named("reminderEditor");
        return sheet ? sheet->findChild<ReminderEditorModel *>() : nullptr;
    };
    const auto shellWorld = [&] {
        shell = std::make_unique<SignedInGate>(prefs());
        shell->signIn();
        shell->session->setSelectedTab(QStringLiteral("focus"));
        // Uses load() rather than show(), so that the window is activated only once the gate
        // reports its screen as shown. That may take far longer than a single card, hence the 60
        // seconds.
        load("AuthGate { anchors.fill: parent }\nAppShortcuts {}", {1140, 740});
        ASSERT_TRUE(settleUntil([this] { return named("authGate") && named("authGate")->property("screenShown").toBool(); }, 60000));
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    };
    const auto legalWorld = [&] {
        state = std::make_unique<SharedAppState>(&clock);
        ASSERT_NO_FATAL_FAILURE(show("LegalCard { objectName: 'legal'; x: 40; y: 40; width: 520 }", {640, 760}));
        QQuickItem *row = named("legalRow_PRIVACY_POLICY");
        ASSERT_TRUE(row);
        // Opens the reader by the keyboard rather than through the model, so the run also needs
        // the reader's window to take the focus over from the card's.
        row->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_NO_FATAL_FAILURE(pressKeys(QStringLiteral("Return")));
        ASSERT_TRUE(
            settleUntil([] { return keyboardWindow() && keyboardWindow()->objectName() == QLatin1String("legalReader"); }, 10000))
            << "the reader did not open with the keyboard";
    };
    // Null unless the reader is the window that has the keyboard, so a check on it covers both
    // that the reader is there and that keys go to it.
    const auto reader = [] {
        return keyboardWindow() && keyboardWindow()->objectName() == QLatin1String("legalReader") ? keyboardWindow() : nullptr;
    };
    // Runs after each key and once more at the end. A second run in a row does no harm: the shared
    // pointers get the same values again and resetting an empty unique_ptr does nothing.
    const auto tidy = [&] {
        // The scene goes first, since its items read the objects released below.
        closeScene();
        // Only the session rows make a shell. Its commitment, prompt, timer and set-up card are
        // ended while the session still exists.
        if (shell) {
            shell->session->cancelCommitment();
            shell->session->guards.keepFocusing();
            shell->session->resetTimer();
            shell->session->setIsSessionSetupPresented(false);
        }
        shell.reset();
        // The earlier shared pointer is put back before the object is destroyed, here and for the
        // habit store, so that shared() never returns a deleted one.
        AppleCalendarBridge::setShared(bridgeBefore);
        bridge.reset();
        HabitStore::setShared(habitsBefore);
        habits.reset();
        state.reset();
        Notifier::setShared(notifierBefore);
    };
    // A failed ASSERT returns from the test at once and would skip the tidy() call in the loop;
    // this destructor still makes it. Declared after everything tidy() uses, it is destroyed
    // before them.
    struct Tidy
    {
        std::function<void()> run;
        ~Tidy() { run(); }
    } atEnd{tidy};

    struct Row
    {
        const char *what;
        // Shows the sheet with its picker; the picker and what the sheet's choice reads.
        std::function<void()> arrange;
        std::function<QQuickItem *()> picker;
        std::function<QString()> choice;
        // Polled as the sign that the sheet is up. Escape must turn it false, and after Return the
        // choice is compared only while it is still true.
        std::function<bool()> open;
        // What Return does in the picker, beyond leaving the choice as it was.
        std::function<void()> afterReturn;
        // The way there from where the sheet puts the keyboard.
        QString tab = QStringLiteral("Tab");
    };
    // Set by the habit rows' arrange steps and read by their choice steps. It does not own the
    // form, so it may be read only while the sheet is open.
    HabitForm *form = nullptr;
    QString habitCategory;
    const QList<Row> rows{
        {"the habit editor's Category",
         [&] {
             ASSERT_NO_FATAL_FAILURE(habitWorld());
             tracker()->edit(firstHabit().id.toString(QUuid::WithoutBraces));
             form = tracker()->editing();
             habitCategory = firstHabit().category;
         },
         [&] { return picker("habitEditor", QStringLiteral("Category")); }, [&] { return form ? form->category() : QString(); },
         [&] { return tracker() && tracker()->editing(); },
         [&] {
             // Return saves and closes this sheet, so the loop's own comparison is skipped. The
             // category is checked in the store instead, against the value kept before the key.
             EXPECT_TRUE(settleUntil([&] { return !tracker()->editing(); }, 3000)) << "Return did not save the habit";
             EXPECT_EQ(firstHabit().category, habitCategory);
         }},
        {"the habit editor's Schedule",
         [&] {
             ASSERT_NO_FATAL_FAILURE(habitWorld());
             tracker()->newHabit();
             form = tracker()->editing();
         },
         [&] { return picker("habitEditor", QStringLiteral("Schedule")); },
         [&] { return form ? form->scheduleChoice() : QString(); }, [&] { return tracker() && tracker()->editing(); },
         [&] {
             // A new habit with no name cannot be saved: Return leaves the sheet open.
             settleFor(300);
             EXPECT_TRUE(tracker()->editing());
         }},
        {"the reminder editor's Priority", [&] { ASSERT_NO_FATAL_FAILURE(reminderWorld()); },
         [&] { return picker("reminderEditor", QStringLiteral("Priority")); },
         [&] { return reminderEditor() ? reminderEditor()->priority() : QString(); },
         [&] { return named("reminderEditor") != nullptr; },
         [&] {
             EXPECT_TRUE(settleUntil([&] { return !named("reminderEditor"); }, 3000)) << "Return did not save the reminder";
             // The fake store is shared by both runs of this row and Escape comes first, so a
             // count of 1 after Return also shows that Escape saved nothing.
             EXPECT_EQ(events.saveCount, 1);
         },
         // Backwards: Tab in the notes types a tab there.
         QStringLiteral("shift+Tab")},
        {"the session set-up's goal source",
         [&] {
             ASSERT_NO_FATAL_FAILURE(shellWorld());
             shell->session->setIsSessionSetupPresented(true);
         },
         [&] { return picker("setupCard", QStringLiteral("Goal source")); },
         [&] {
             // The choice is read from the picker's own selection, and is empty if the picker is
             // gone.
             QQuickItem *p = picker("setupCard", QStringLiteral("Goal source"));
             return p ? p->property("selection").toString() : QString();
         },
         [&] { return shell->session->isSessionSetupPresented(); }, [&] { EXPECT_TRUE(shell->session->isSessionSetupPresented()); }},
        {"the pause prompt's reasons",
         [&] {
             ASSERT_NO_FATAL_FAILURE(shellWorld());
             shell->session->setIsCommitmentModeOn(false);
             // A pause prompt needs a running session, so one is started before the stop is
             // requested. The request only raises the prompt: the timer is expected to be still
             // active after Return.
             shell->session->startFocus(QStringLiteral("Finish the history essay"), 45, false);
             shell->session->setIsCountdownPresented(false);
             shell->session->requestStop(MeboAppStateManager::Pause);
         },
         [&] { return picker("pauseReasonView", QStringLiteral("Why are you pausing?")); },
         [&] {
             QQuickItem *v = named("pauseReasonView");
             return v ? v->property("reason").toString() : QString();
         },
         [&] { return shell->session->guards.moment() == SessionGuards::Layer::Pause; },
         [&] {
             // Nothing chosen, nothing to confirm: the prompt stays and the timer runs.
             EXPECT_EQ(shell->session->guards.moment(), SessionGuards::Layer::Pause);
             EXPECT_TRUE(shell->session->isTimerActive());
         }},
        {"the legal reader's documents", [&] { ASSERT_NO_FATAL_FAILURE(legalWorld()); },
         [&]() -> QQuickItem * {
             QQuickWindow *w = reader();
             if (!w)
                 return nullptr;
             // The same walk as picker(), but from the content of the reader's own window and
             // without a label: the first picker found is taken.
             QList<QQuickItem *> queue{w->contentItem()};
             while (!queue.isEmpty()) {
                 QQuickItem *item = queue.takeFirst();
                 if (QByteArray(item->metaObject()->className()).startsWith("JellyRadioPicker"))
                     return item;
                 queue += item->childItems();
             }
             return nullptr;
         },
         [&] {
             QQuickWindow *w = reader();
             LegalReaderModel *model = w ? w->findChild<LegalReaderModel *>() : nullptr;
             return model ? model->document() : QString();
         },
         [&] {
             LegalCardModel *card = named("legal") ? named("legal")->findChild<LegalCardModel *>() : nullptr;
             // The card, not the reader's window, tells whether a document is open: an empty name
             // means none is.
             return card && !card->openDocument().isEmpty();
         },
         [&] { EXPECT_TRUE(reader()) << "Return closed the reader"; }},
    };
    for (const Row &row : rows) {
        // Six rows by two keys make twelve runs, each with a scene of its own, so what one key did
        // cannot carry over into the check of the other.
        for (const char *key : {"Escape", "Return"}) {
            SCOPED_TRACE(std::string(row.what) + ", " + key);
            ASSERT_NO_FATAL_FAILURE(row.arrange());
            QQuickItem *pickerItem = nullptr;
            // The predicate also stores what it finds, so pickerItem is set once the wait
            // succeeds. The picker may appear some time after its sheet.
            ASSERT_TRUE(settleUntil([&] { return (pickerItem = row.picker()) != nullptr; }, 10000)) << "no picker";
            ASSERT_TRUE(settleUntil([&] { return row.open() && isStill(pickerItem->window()); }, 20000));
            ASSERT_TRUE(waitPagesShown(nullptr, 60000));
            QPointer<QQuickItem> watched = pickerItem;
            ASSERT_NO_FATAL_FAILURE(tabInto(pickerItem, row.tab));
            // The page has the keyboard once the picker's first key reaches it: wait for its page
            // to settle before the key.
            settleFor(500);
            // Read after the tabbing, so a choice changed on the way in is not blamed on Return.
            const QString before = row.choice();
            ASSERT_NO_FATAL_FAILURE(pressKeys(QLatin1String(key)));
            if (std::string_view(key) == "Escape") {
                EXPECT_TRUE(settleUntil([&] { return !row.open(); }, 3000)) << "Escape in the picker did not close it";
            } else {
                // That nothing happened gives no event to wait for, so Return gets a fixed half
                // second to do harm before the choice is compared.
                settleFor(500);
                // A closed sheet means that Return pressed its default action; the row's
                // afterReturn step then judges the result.
                if (row.open()) {
                    EXPECT_EQ(row.choice(), before) << "Return chose the option that had the keyboard";
                }
                row.afterReturn();
            }
            tidy();
        }
    }
}

// The privacy and legal card's five document rows are buttons: Tab reaches each in order, a
// screen reader hears each by its title, and Return or Space opens the reader on that row's
// document, as a click does; Escape closes it and the keyboard is back on the row.
TEST_F(SheetKeysScreens, TheLegalRowsAreReachedWithTab)
{
    shareSession();
    ASSERT_NO_FATAL_FAILURE(show("LegalCard { objectName: 'legal'; x: 40; y: 40; width: 520 }", {640, 760}));
    LegalCardModel *card = named("legal")->findChild<LegalCardModel *>();
    ASSERT_TRUE(card);
    struct Row
    {
        const char *document;
        const char *title;
    };
    // The order matters: the list expected from Tab is built from this array, top to bottom.
    const Row rows[] = {
        {"TERMS_OF_SERVICE", "Terms of Service"},
        {"PRIVACY_POLICY", "Privacy Policy"},
        {"ACCEPTABLE_USE_POLICY", "Acceptable Use Policy"},
        {"SECURITY_AND_DATA_PROTECTION_POLICY", "Security & Data Protection Policy"},
        {"ACKNOWLEDGEMENTS", "Credits & Licenses"},
    };
    QStringList reached;
    // The first press must already land on the first row, as five presses are made for five rows.
    // The names are compared as one list, so a skipped, repeated or swapped row shows up in the
    // failure text.
    for (int i = 0; i < 5; ++i) {
        QQuickItem *before = focused();
        ASSERT_NO_FATAL_FAILURE(pressKeys(QStringLiteral("Tab")));
        ASSERT_TRUE(settleUntil([&] { return focused() != before; }, 3000)) << "Tab moved the keyboard nowhere";
        reached << focused()->objectName();
    }
    QStringList expected;
    for (const Row &row : rows)
        expected << QStringLiteral("legalRow_") + QLatin1String(row.document);
    EXPECT_EQ(reached, expected);
    shoot(QStringLiteral("legal-row-focused"), 300);

    int i = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.title);
        QQuickItem *button = named(QByteArray("legalRow_") + row.document);
        ASSERT_TRUE(button);
        // The accessible interface is what a screen reader is given, so the role and name are
        // checked there and not on the QML properties.
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->role(), QAccessible::Button);
        EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(row.title));
        // Focus is placed directly, as the Tab order has been checked above; each row is then
        // tested without depending on where the one before left the keyboard.
        button->forceActiveFocus(Qt::TabFocusReason);
        // Return and Space, in turn.
        ASSERT_NO_FATAL_FAILURE(pressKeys(i++ % 2 ? QStringLiteral("space") : QStringLiteral("Return")));
        ASSERT_TRUE(settleUntil([&] { return card->openDocument() == QLatin1String(row.document); }, 5000))
            << "the key did not open the row's document";
        // An open document is not enough: Escape goes to whichever window has the keyboard, so it
        // must wait until the reader has it.
        ASSERT_TRUE(
            settleUntil([] { return keyboardWindow() && keyboardWindow()->objectName() == QLatin1String("legalReader"); }, 10000))
            << "the reader has not the keyboard";
        ASSERT_NO_FATAL_FAILURE(pressKeys(QStringLiteral("Escape")));
        ASSERT_TRUE(settleUntil([&] { return card->openDocument().isEmpty(); }, 5000)) << "Escape did not close the reader";
        // Closing the reader hands the keyboard back in two steps, first to the scene's window and
        // then to an item in it. Both must hold, and the item must be the very row that was
        // pressed.
        EXPECT_TRUE(settleUntil([&] { return keyboardWindow() == window.get() && focused() == button; }, 5000))
            << "the keyboard did not come back to the row";
    }
}

// On the create-account card, Return on the focused agreement box presses the card's default
// action (Create Account), and Space ticks the box; with the box unticked Return creates
// nothing and leaves it unticked. Return in the e-mail field moves on to the password only.
TEST_F(SheetKeysScreens, ReturnOnTheAgreementBoxCreatesTheAccountSpaceTicksIt)
{
    ManualClock clock{QDateTime(QDate(2026, 1, 7), QTime(16, 30))};
    FakeAuthManager auth;
    AgeGate ageGate(&clock, prefs(), standInAccount(), &auth);
    // The services are shared before the view is loaded, so the sign-in model finds these local
    // objects when it is made.
    Clock::setShared(&clock);
    AccountService::setShared(&auth);
    AgeGate::setShared(&ageGate);
    auth.setPhase(AuthPhase::signedOut());
    shareSession(&auth);
    // Clears the shared pointers while the local objects they point to still exist; the fixture's
    // TearDown would be too late, as it runs after the test's locals are gone. It also runs when
    // an ASSERT ends the test early, and closes the scene first because the view uses the
    // services.
    struct Unshare
    {
        std::function<void()> closeScene;
        ~Unshare()
        {
            closeScene();
            AgeGate::setShared(nullptr);
            AccountService::setShared(nullptr);
            Clock::setShared(nullptr);
        }
    } unshare{[this] { closeScene(); }};

    ASSERT_NO_FATAL_FAILURE(show("LoginView { objectName: 'subject'; anchors.fill: parent }", {1140, 900}));
    auto *login = qobject_cast<LoginViewModel *>(named("subject")->property("model").value<QObject *>());
    ASSERT_TRUE(login);
    login->pickMode(QStringLiteral("Create Account"));
    const QString password = QStringLiteral("Lantern-Orbit-42");
    login->setProperty("email", QStringLiteral("new@example.org"));
    login->setProperty("password", password);
    login->setProperty("birthMonth", 3);
    // Born in March 2000, the student is 25 on the clock's date of 7 January 2026, whatever the
    // real date is.
    login->setProperty("birthYear", 2000);
    login->setProperty("agreesToTerms", true);
    // Every later check that no account was created rests on this: the form could be sent, so a
    // missing call is due to the key and not to an empty field.
    ASSERT_TRUE(login->property("canSubmit").toBool());
    ASSERT_TRUE(waitPagesShown("subject"));
    // The entry looked for in the fake's list of calls. It holds both the e-mail and the password,
    // so a sign-up with other values would not match.
    const QString signUp = QStringLiteral("signUp new@example.org|") + password;

    // Return in the e-mail field: on to the password, nothing sent.
    QQuickItem *email = named("emailField")->property("input").value<QQuickItem *>();
    ASSERT_TRUE(email);
    email->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_NO_FATAL_FAILURE(pressKeys(QStringLiteral("Return")));
    QQuickItem *passwordInput = named("passwordField")->property("input").value<QQuickItem *>();
    EXPECT_TRUE(settleUntil([&] { return focused() == passwordInput; }, 3000)) << "Return in the e-mail field did not move on";
    // The focus has moved by now, but a sign-up could still follow it, so a little time passes
    // before its absence is checked.
    settleFor(300);
    EXPECT_FALSE(auth.calls.contains(signUp)) << "Return in the e-mail field created the account";

    QQuickItem *box = named("termsCheckbox")->findChild<QQuickItem *>(QStringLiteral("checkboxTick"));
    ASSERT_TRUE(box);
    // Tabs on from the password field instead of forcing the focus, which also shows that the box
    // can be reached by keyboard.
    ASSERT_NO_FATAL_FAILURE(tabInto(box));
    shoot(QStringLiteral("agreement-box-focused"), 300);

    // The box was ticked during set-up, so this first Space unticks it and the second one, further
    // down, ticks it again.
    ASSERT_NO_FATAL_FAILURE(pressKeys(QStringLiteral("space")));
    ASSERT_TRUE(settleUntil([&] { return !login->property("agreesToTerms").toBool(); }, 3000)) << "Space did not untick the box";
    ASSERT_NO_FATAL_FAILURE(pressKeys(QStringLiteral("Return")));
    // Gives a wrong tick or a wrong sign-up time to appear before both are ruled out.
    settleFor(500);
    EXPECT_FALSE(login->property("agreesToTerms").toBool()) << "Return ticked the box";
    EXPECT_FALSE(auth.calls.contains(signUp)) << "Return created an account without the agreement";

    ASSERT_NO_FATAL_FAILURE(pressKeys(QStringLiteral("space")));
    ASSERT_TRUE(settleUntil([&] { return login->property("agreesToTerms").toBool(); }, 3000)) << "Space did not tick the box";
    ASSERT_NO_FATAL_FAILURE(pressKeys(QStringLiteral("Return")));
    EXPECT_TRUE(settleUntil([&] { return auth.calls.contains(signUp); }, 3000)) << "Return on the box did not press Create Account";
    EXPECT_TRUE(login->property("agreesToTerms").toBool()) << "Return unticked the box";
    // Return has been pressed three times by now: in the e-mail field, on the unticked box and on
    // the ticked one. Exactly one entry shows that only the last created an account, and did so
    // once.
    EXPECT_EQ(auth.calls.count(signUp), 1);
}
