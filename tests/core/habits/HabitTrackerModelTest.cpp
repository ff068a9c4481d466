/*
 * Exercises the view models of the habit page against a HabitStore whose clock stands on Wednesday
 * 7 January 2026. Actions go in through a model or the store, and the tests read the result back
 * from model roles, the store or the saved file. The tracker holds the page state (week offset,
 * open row, edit form, pending delete) and keeps its week and detail models in step with it; the
 * today, week and detail models are then tested alone. They pick up store changes by themselves,
 * while the tests call refresh() after moving the clock or the screen time.
 */
#include "HabitViewSupport.h"
#include "habits/HabitDetailModel.h"
#include "habits/HabitForm.h"
#include "habits/HabitTodayModel.h"
#include "habits/HabitTrackerModel.h"
#include "habits/HabitTexts.h"
#include "habits/HabitWeekModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

// The tracker is built together with the fixture, before SetUp runs, so it has to follow what
// happens to the store later instead of reading it once.
class HabitTrackerModelTest : public HabitViewTest
{
protected:
    HabitTrackerModel tracker{&store, &notifier};
    QString idOf(const Habit &h) const { return h.id.toString(QUuid::WithoutBraces); }
};

TEST_F(HabitTrackerModelTest, TheBodyFollowsTheStore)
{
    // A second store and page that have not been through setup. Onboarding is checked before the
    // active habits, so a stored habit does not move this page past Setup. The fixture's own
    // store, used below, is already past that point and starts out Empty.
    HabitStore fresh({&clock, &notifier});
    HabitTrackerModel page(&fresh, &notifier);
    fresh.activate(QStringLiteral("new"));
    Habit read = habit("Read");
    fresh.add(read);
    EXPECT_EQ(page.body(), HabitTrackerModel::Body::Setup) << "not onboarded, whatever it holds";
    EXPECT_FALSE(page.hasOnboarded());
    EXPECT_TRUE(page.summaryLine().startsWith("This week")) << "worked out from the active habits anyway";

    EXPECT_EQ(tracker.body(), HabitTrackerModel::Body::Empty);
    EXPECT_EQ(tracker.summaryLine(), "Build routines that stick. Everything stays on this computer.");
    QSignalSpy changed(&tracker, &HabitTrackerModel::storeChanged);
    added(read);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(tracker.body(), HabitTrackerModel::Body::Cards);
    EXPECT_TRUE(tracker.showsTodayCard());
    setFeature(&HabitFeatures::today, false);
    EXPECT_FALSE(tracker.showsTodayCard());
    EXPECT_EQ(tracker.body(), HabitTrackerModel::Body::Cards);

    // Archiving the last active habit empties the page.
    tracker.archive(idOf(read));
    EXPECT_EQ(tracker.body(), HabitTrackerModel::Body::Empty);
    EXPECT_EQ(tracker.summaryLine(), "Build routines that stick. Everything stays on this computer.");
}

TEST_F(HabitTrackerModelTest, SavesUpdateAStoredHabitElseAppend)
{
    Habit first = added(habit("First"));
    Habit archived = habit("Old");
    archived.archived = true;
    added(archived);

    // save() finds the habit by id among the archived ones too. A lookup limited to active habits
    // would append a second copy with the same id, which the size check catches.
    archived.name = "Old, renamed";
    tracker.save(archived);
    ASSERT_EQ(store.habits().size(), 2) << "an archived habit is updated, not added again";
    EXPECT_EQ(store.habits().at(1).name, "Old, renamed");

    Habit fresh = habit("Fresh");
    tracker.save(fresh);
    ASSERT_EQ(store.habits().size(), 3);
    EXPECT_EQ(store.habits().last().id, fresh.id) << "a new habit goes at the end";
    EXPECT_EQ(store.habits().first().id, first.id);
    const auto file = HabitStore::StoredFile::decode(readDataFile("habits-student.json"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->habits.size(), 3);
}

TEST_F(HabitTrackerModelTest, PermissionIsAskedOnlyWhileUndecided)
{
    using A = Notifier::Authorization;
    // The question goes out when three things hold at once: the habit has a reminder, the
    // reminders feature is on and the system has not decided yet. The first row meets all three;
    // the second and third each drop one, and the others change the status.
    const struct
    {
        bool reminder;
        bool remindersOn;
        A status;
        bool asks;
    } cases[] = {
        {true, true, A::NotDetermined, true}, {false, true, A::NotDetermined, false}, {true, false, A::NotDetermined, false},
        {true, true, A::Authorized, false},   {true, true, A::Provisional, false},    {true, true, A::Denied, false},
        {true, true, A::Ephemeral, false},
    };
    for (const auto &c : cases) {
        setFeature(&HabitFeatures::reminders, c.remindersOn);
        notifier.authorization = c.status;
        notifier.grantsAuthorization = false;
        // The rounds share one notifier, so earlier requests are cleared; otherwise the request
        // from the first row would fail the second.
        notifier.authorizationRequests.clear();
        Habit h = habit("Stretch");
        // The hour is set in each round and the minute is what varies, so the second row also
        // shows that an hour without a minute is no reminder.
        h.reminderHour = 8;
        if (c.reminder)
            h.reminderMinute = 15;
        tracker.save(h);
        EXPECT_TRUE(notifier.authorizationRequests.isEmpty()) << "asked after the save returns";
        // The request waits on the event loop, so it shows up once pending events have run.
        // Without this call the asking case would find no request.
        QCoreApplication::processEvents();
        if (c.asks) {
            EXPECT_EQ(notifier.authorizationRequests, QList<int>{Notifier::AuthorizeAlert | Notifier::AuthorizeSound});
        } else {
            EXPECT_TRUE(notifier.authorizationRequests.isEmpty()) << int(c.status);
        }
        // A refusal leaves the reminder saved.
        EXPECT_EQ(store.habits().last().reminderMinute, h.reminderMinute);
    }
}

TEST_F(HabitTrackerModelTest, WeekNavigationStaysAtOrBeforeThisWeek)
{
    added(habit("Read"));
    QSignalSpy moved(&tracker, &HabitTrackerModel::weekOffsetChanged);
    EXPECT_FALSE(tracker.canGoForward());
    EXPECT_FALSE(tracker.showsThisWeekButton());
    tracker.nextWeek();
    EXPECT_EQ(tracker.weekOffset(), 0);
    EXPECT_EQ(tracker.week()->title(), "THIS WEEK");

    tracker.previousWeek();
    EXPECT_EQ(tracker.weekOffset(), -1);
    EXPECT_TRUE(tracker.canGoForward());
    EXPECT_TRUE(tracker.showsThisWeekButton());
    EXPECT_EQ(tracker.week()->title(), "DEC 29 \u2013 JAN 4");
    EXPECT_EQ(tracker.week()->weekDays().first(), QDate(2025, 12, 29).startOfDay());
    tracker.previousWeek();
    tracker.previousWeek();
    tracker.showThisWeek();
    EXPECT_EQ(tracker.weekOffset(), 0);
    // Three steps back and one jump to this week give 4. The nextWeek() call at offset 0 was
    // refused and emitted nothing, so it adds none.
    EXPECT_EQ(moved.count(), 4);

    // With history off the offset no longer changes.
    tracker.previousWeek();
    setFeature(&HabitFeatures::history, false);
    tracker.showThisWeek();
    tracker.previousWeek();
    EXPECT_EQ(tracker.weekOffset(), -1);
}

TEST_F(HabitTrackerModelTest, OneRowAtATimeOpensItsDetailPanel)
{
    const Habit a = added(habit("A"));
    const Habit b = added(habit("B"));
    HabitWeekModel *week = tracker.week();
    tracker.toggleExpanded(idOf(a));
    EXPECT_EQ(tracker.expandedID(), a.id);
    EXPECT_EQ(tracker.detail()->habitID(), a.id);
    EXPECT_TRUE(week->data(week->index(0), HabitWeekModel::ExpandedRole).toBool());
    // The rows hear which one is open only once both panels hold their habits: the row that
    // folds away keeps its own figures while it does.
    QUuid detailHeard, foldingHeard;
    // The slot reads both panels at the moment dataChanged fires, and each signal overwrites the
    // two values, so the checks see the last one. Reading the panels after the toggle returns
    // would not show the order.
    const auto heard = QObject::connect(week, &QAbstractItemModel::dataChanged, [&] {
        detailHeard = tracker.detail()->habitID();
        foldingHeard = tracker.foldingDetail()->habitID();
    });
    tracker.toggleExpanded(idOf(b));
    EXPECT_FALSE(week->data(week->index(0), HabitWeekModel::ExpandedRole).toBool());
    EXPECT_TRUE(week->data(week->index(1), HabitWeekModel::ExpandedRole).toBool());
    EXPECT_EQ(detailHeard, b.id);
    EXPECT_EQ(foldingHeard, a.id);
    tracker.toggleExpanded(idOf(b));
    EXPECT_TRUE(tracker.expandedID().isNull());
    EXPECT_EQ(foldingHeard, b.id);
    // The slot captures locals by reference, while the tracker belongs to the fixture and outlives
    // this test body, so the connection has to end before they go.
    QObject::disconnect(heard);

    tracker.toggleExpanded(idOf(a));
    // Turning history off hides the panel without forgetting the choice: the row reports not
    // expanded, but expandedID() still holds A, and toggling B leaves it so.
    setFeature(&HabitFeatures::history, false);
    EXPECT_FALSE(week->data(week->index(0), HabitWeekModel::ExpandedRole).toBool()) << "no panel with history off";
    EXPECT_EQ(week->data(week->index(0), HabitWeekModel::RowHintRole).toString(), "");
    tracker.toggleExpanded(idOf(b));
    EXPECT_EQ(tracker.expandedID(), a.id) << "a tap does nothing with history off";
}

TEST_F(HabitTrackerModelTest, EditorOpensSavesAndCancels)
{
    QSignalSpy editing(&tracker, &HabitTrackerModel::editingChanged);
    tracker.newHabit();
    HabitForm *form = tracker.editing();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isNew());
    EXPECT_EQ(form->symbol(), "sparkles");
    EXPECT_EQ(form->category(), "Focus");
    // A new form has a symbol and a category but no name yet, and that is what blocks the save:
    // setting the name alone lets the next one through.
    tracker.saveEditing();
    EXPECT_EQ(tracker.editing(), form) << "an unsavable form stays open";
    EXPECT_TRUE(store.habits().isEmpty());

    form->setName("  Read ");
    tracker.saveEditing();
    EXPECT_EQ(tracker.editing(), nullptr);
    ASSERT_EQ(store.habits().size(), 1);
    const Habit read = store.habits().first();
    EXPECT_EQ(read.name, "Read");
    EXPECT_EQ(read.schedule, Habit::Schedule::daily());
    EXPECT_EQ(read.createdAt, clock.now());

    // Cancel never saves.
    const QByteArray before = readDataFile("habits-student.json");
    tracker.edit(idOf(read));
    ASSERT_TRUE(tracker.editing());
    tracker.editing()->setName("Something else");
    tracker.cancelEditing();
    EXPECT_EQ(tracker.editing(), nullptr);
    EXPECT_EQ(store.habits().first().name, "Read");
    EXPECT_EQ(readDataFile("habits-student.json"), before);

    tracker.edit(idOf(read));
    tracker.editing()->setName("Read more");
    tracker.saveEditing();
    ASSERT_EQ(store.habits().size(), 1);
    EXPECT_EQ(store.habits().first().name, "Read more");
    EXPECT_EQ(store.habits().first().id, read.id);
    // Six changes: new, saved, edit, cancelled, edit, saved. The refused save of the nameless form
    // is not among them.
    EXPECT_EQ(editing.count(), 6);
}

TEST_F(HabitTrackerModelTest, DeletingWaitsForTheConfirmation)
{
    const Habit read = added(habit("Read"));
    // requestDelete() just records the habit; confirmDelete() acts on that record and clears it.
    // After a cancel there is no record, so a stray confirm does nothing.
    tracker.requestDelete(idOf(read));
    EXPECT_TRUE(tracker.hasPendingDelete());
    EXPECT_EQ(tracker.deleteTitle(), "Delete \u201CRead\u201D?");
    EXPECT_EQ(store.habits().size(), 1);
    tracker.cancelDelete();
    EXPECT_FALSE(tracker.hasPendingDelete());
    EXPECT_EQ(store.habits().size(), 1);
    tracker.confirmDelete();
    EXPECT_EQ(store.habits().size(), 1) << "nothing pending, nothing deleted";

    tracker.requestDelete(idOf(read));
    tracker.confirmDelete();
    EXPECT_FALSE(tracker.hasPendingDelete());
    EXPECT_TRUE(store.habits().isEmpty());
    EXPECT_EQ(HabitStore::StoredFile::decode(readDataFile("habits-student.json"))->habits.size(), 0);
}

// --- Today card

class HabitTodayModelTest : public HabitViewTest
{
protected:
    int rowOf(const HabitTodayModel &m, const Habit &h) const
    {
        for (int i = 0; i < m.rowCount(); ++i) {
            // The model gives ids as text without braces, while QUuid::toString adds them by
            // default, so leaving out the format would match no row.
            if (m.habitId(i) == h.id.toString(QUuid::WithoutBraces))
                return i;
        }
        return -1;
    }
    // Looks the row up again on each read, so a check stays tied to its habit if rows move. It is
    // meant for listed habits, as an absent one gives row -1.
    QVariant role(const HabitTodayModel &m, const Habit &h, int r) const { return m.data(m.index(rowOf(m, h)), r); }
};

TEST_F(HabitTodayModelTest, ListsTodaysHabitsAndCountsTheDoneOnes)
{
    HabitTodayModel today(&store);
    // The tester listens to the model and aborts the run when the model contract is broken, for
    // example by a row count that changes without the insert signals. It is attached while the
    // model is empty, so it sees the rows arrive.
    QAbstractItemModelTester tester(&today, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(today.total(), 0);
    // With no habits the fraction is 0 instead of 0 / 0, which would be NaN and fail this
    // comparison.
    EXPECT_EQ(today.fraction(), 0.0);
    EXPECT_EQ(today.ringAccessibleName(), "0 of 0 habits done today");

    // 7 January 2026 is a Wednesday (3).
    const Habit daily = added(habit("Daily"));
    const Habit wednesday = added(habit("Wed", Habit::Schedule::weekdays({3})));
    const Habit monday = added(habit("Mon", Habit::Schedule::weekdays({1})));
    // A times-a-week habit has no set days, so it is listed on this Wednesday. The Monday habit
    // and the archived one are left out, which makes 3 of 5.
    const Habit weekly = added(habit("Weekly", Habit::Schedule::timesPerWeek(2)));
    Habit archived = habit("Gone");
    archived.archived = true;
    added(archived);
    EXPECT_EQ(today.total(), 3);
    EXPECT_EQ(rowOf(today, monday), -1);
    EXPECT_EQ(rowOf(today, daily), 0);
    EXPECT_EQ(rowOf(today, wednesday), 1);
    EXPECT_EQ(rowOf(today, weekly), 2);
    EXPECT_EQ(today.dateLine(), "Wednesday, January 7");

    today.activate(rowOf(today, wednesday));
    EXPECT_EQ(today.doneCount(), 1);
    EXPECT_NEAR(today.fraction(), 1.0 / 3.0, 1e-9);
    EXPECT_EQ(today.ringAccessibleName(), "1 of 3 habits done today");
    EXPECT_EQ(role(today, wednesday, HabitTodayModel::StatusTextRole).toString(), "Done");
    EXPECT_EQ(role(today, wednesday, HabitTodayModel::BadgeSymbolRole).toString(), "checkmark");
    EXPECT_EQ(role(today, wednesday, HabitTodayModel::AccessibleValueRole).toString(), "Done");
    EXPECT_EQ(role(today, daily, HabitTodayModel::StatusTextRole).toString(), "Tap when done");
    EXPECT_EQ(role(today, daily, HabitTodayModel::AccessibleValueRole).toString(), "Not done");
    EXPECT_EQ(role(today, daily, HabitTodayModel::BadgeSymbolRole).toString(), "star");
    today.activate(rowOf(today, wednesday));
    EXPECT_EQ(today.doneCount(), 0) << "a second tap unticks";
}

TEST_F(HabitTodayModelTest, AmountPillsStepTowardsTheGoal)
{
    HabitTodayModel today(&store);
    QAbstractItemModelTester tester(&today, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Habit water = habit("Water");
    water.goalAmount = 8;
    water.goalUnit = QStringLiteral("glasses");
    added(water);
    const int row = rowOf(today, water);
    ASSERT_EQ(row, 0);
    EXPECT_TRUE(role(today, water, HabitTodayModel::IsAmountPillRole).toBool());
    EXPECT_FALSE(role(today, water, HabitTodayModel::CanRemoveRole).toBool()) << "minus is off at 0";
    today.removeOne(row);
    // The local water keeps its state from before the taps; stored() fetches the store's current
    // copy by id, so the amount read is up to date.
    EXPECT_EQ(store.amount(stored(water), clock.now()), 0);

    // On an amount pill activate() adds one just like addOne(), so three addOne() calls and one
    // activate() make 4, half of the goal of 8.
    today.addOne(row);
    today.activate(row);
    today.addOne(row);
    today.addOne(row);
    EXPECT_EQ(store.amount(stored(water), clock.now()), 4);
    EXPECT_TRUE(role(today, water, HabitTodayModel::CanRemoveRole).toBool());
    EXPECT_EQ(role(today, water, HabitTodayModel::StatusTextRole).toString(), "4 of 8 glasses");
    EXPECT_EQ(role(today, water, HabitTodayModel::AccessibleNameRole).toString(), "Water, 4 of 8 glasses");
    EXPECT_EQ(role(today, water, HabitTodayModel::AccessibleHintRole).toString(), "Adds one");
    EXPECT_DOUBLE_EQ(role(today, water, HabitTodayModel::ProgressRole).toDouble(), 0.5);
    today.removeOne(row);
    EXPECT_EQ(store.amount(stored(water), clock.now()), 3);

    // Above the goal: a full ring, the check mark and the goal-reached text.
    store.setAmount(stored(water), clock.now(), 12);
    EXPECT_TRUE(role(today, water, HabitTodayModel::DoneRole).toBool());
    // 12 / 8 is 1.5, capped at 1.0 for the ring, while the texts keep the true 12.
    EXPECT_DOUBLE_EQ(role(today, water, HabitTodayModel::ProgressRole).toDouble(), 1.0);
    EXPECT_EQ(role(today, water, HabitTodayModel::BadgeSymbolRole).toString(), "checkmark");
    EXPECT_EQ(role(today, water, HabitTodayModel::StatusTextRole).toString(), "12 of 8 glasses \u00B7 goal reached");
    EXPECT_EQ(role(today, water, HabitTodayModel::AccessibleNameRole).toString(), "Water, 12 of 8 glasses");
    EXPECT_EQ(today.doneCount(), 1);

    // Ticked without a logged amount (from the week card): the goal shows as the amount.
    Habit pages = habit("Pages");
    pages.goalAmount = 10;
    // A completion for today with no progress entry. The amount is then taken from the goal, 10,
    // so the pill does not read 0 of 10 while marked as done.
    pages.completions = {dayKey(2026, 1, 7)};
    added(pages);
    EXPECT_EQ(role(today, pages, HabitTodayModel::AmountRole).toInt(), 10);
    EXPECT_TRUE(role(today, pages, HabitTodayModel::DoneRole).toBool());
    EXPECT_EQ(role(today, pages, HabitTodayModel::StatusTextRole).toString(), "10 of 10 \u00B7 goal reached");
    EXPECT_EQ(today.doneCount(), 2);
}

TEST_F(HabitTodayModelTest, AutomaticHabitsTakeNoTapAndShowTheirStatus)
{
    HabitTodayModel today(&store);
    Habit focus = habit("Deep work", Habit::Schedule::daily(), Habit::AutoTrack::focusSession(45));
    // A goal of 3 would earn an amount pill by itself, but while auto-tracking is on the automatic
    // kind wins. The goal matters again at the end, when switching auto-tracking off brings the
    // amount pill back.
    focus.goalAmount = 3;
    added(focus);
    const Habit social = added(habit("Less scrolling", Habit::Schedule::daily(), Habit::AutoTrack::socialUnder(30)));

    EXPECT_FALSE(role(today, focus, HabitTodayModel::IsAmountPillRole).toBool()) << "automatic: the check pill";
    EXPECT_TRUE(role(today, focus, HabitTodayModel::IsAutomaticRole).toBool());
    EXPECT_EQ(role(today, focus, HabitTodayModel::StatusTextRole).toString(), "Auto \u00B7 finish a 45-min focus session");
    EXPECT_EQ(role(today, focus, HabitTodayModel::AccessibleValueRole).toString(), "Auto \u00B7 finish a 45-min focus session");
    today.activate(rowOf(today, focus));
    EXPECT_FALSE(store.isDone(stored(focus), clock.now()));

    // 50 minutes meet the 45-minute goal, so the store ticks the habit, and the model shows it
    // without a refresh().
    store.recordFocusSession(50);
    EXPECT_EQ(role(today, focus, HabitTodayModel::StatusTextRole).toString(), "Auto \u00B7 done by a focus session");
    EXPECT_EQ(role(today, focus, HabitTodayModel::AccessibleValueRole).toString(), "Done");
    EXPECT_EQ(today.doneCount(), 1);

    // Social minutes: unavailable, under the limit (truncated), at the limit.
    EXPECT_EQ(role(today, social, HabitTodayModel::StatusTextRole).toString(), "Auto \u00B7 under 30 min of social media");
    // 12.9 * 60 is 774 seconds, which shows as 12 minutes. The fake screen time sends no signal
    // when its data change, so refresh() is called to bring the model up to date.
    screen.setSocial(0, 12.9 * 60);
    today.refresh();
    EXPECT_EQ(role(today, social, HabitTodayModel::StatusTextRole).toString(), "Auto \u00B7 12 of 30 min \u00B7 on track");
    EXPECT_FALSE(role(today, social, HabitTodayModel::DoneRole).toBool()) << "never done today by its minutes";
    screen.setSocial(0, 30 * 60);
    today.refresh();
    EXPECT_EQ(role(today, social, HabitTodayModel::StatusTextRole).toString(), "Auto \u00B7 over the 30-min limit today");

    // Auto-tracking off: every habit is ticked by hand again.
    setFeature(&HabitFeatures::autoTracking, false);
    EXPECT_TRUE(role(today, focus, HabitTodayModel::IsAmountPillRole).toBool());
    EXPECT_FALSE(role(today, social, HabitTodayModel::IsAutomaticRole).toBool());
    EXPECT_EQ(role(today, social, HabitTodayModel::StatusTextRole).toString(), "Tap when done");
    today.activate(rowOf(today, social));
    EXPECT_TRUE(store.isDone(stored(social), clock.now()));
}

// --- Week card

TEST(HabitWeekCells, LookFollowsTheDayFacts)
{
    using F = HabitWeekModel::DayFacts;
    using L = HabitWeekModel::CellLook;
    using M = HabitWeekModel::Mark;
    // Done comes first, so a done rest day looks like a done due day. Of the undone days, a partly
    // done one gets the accent at 0.35, and one to come gets a faint empty cell whether scheduled
    // or not. What is left is a due day at 0.06 or a rest day at 0.03 with a dot. Today adds an
    // outline while it is not done and changes nothing else.
    const struct
    {
        F facts;
        L look;
    } cases[] = {
        // done, partial, future, scheduled, today
        {{true, false, false, true, false}, {true, 1.0, false, M::Checkmark, "Done"}},
        {{true, false, false, false, false}, {true, 1.0, false, M::Checkmark, "Done"}},
        {{true, false, false, true, true}, {true, 1.0, false, M::Checkmark, "Done"}},
        {{false, false, false, true, true}, {false, 0.06, true, M::Empty, "Not done"}},
        {{false, false, false, false, true}, {false, 0.03, true, M::Dot, "Rest day"}},
        {{false, true, false, true, false}, {true, 0.35, false, M::Empty, "Not done"}},
        {{false, false, true, true, false}, {false, 0.02, false, M::Empty, "Upcoming"}},
        {{false, false, true, false, false}, {false, 0.02, false, M::Empty, "Upcoming"}},
        {{false, false, false, false, false}, {false, 0.03, false, M::Dot, "Rest day"}},
        {{false, false, false, true, false}, {false, 0.06, false, M::Empty, "Not done"}},
    };
    for (const auto &c : cases) {
        const L got = HabitWeekModel::look(c.facts);
        EXPECT_EQ(got.fillAccent, c.look.fillAccent) << c.look.accessibleValue;
        EXPECT_DOUBLE_EQ(got.fillOpacity, c.look.fillOpacity) << c.look.accessibleValue;
        EXPECT_EQ(got.outlined, c.look.outlined) << c.look.accessibleValue;
        EXPECT_EQ(got.mark, c.look.mark) << c.look.accessibleValue;
        EXPECT_EQ(got.accessibleValue, c.look.accessibleValue);
    }
}

class HabitWeekModelTest : public HabitViewTest
{
protected:
    // Day 0 is Monday, so day must be 0 to 6. A key that is not in the map yields an empty value,
    // which reads as false, 0 or an empty string, so an EXPECT_FALSE on a cell depends on the key
    // being spelt right.
    QVariantMap cell(const HabitWeekModel &m, int row, int day) const
    {
        return m.data(m.index(row), HabitWeekModel::CellsRole).toList().at(day).toMap();
    }
};

TEST_F(HabitWeekModelTest, RowsCellsAndHeader)
{
    HabitWeekModel week(&store);
    QAbstractItemModelTester tester(&week, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Read is due Monday to Friday, and its data hit separate cases: the completion on the 3rd
    // falls in the week before, on a rest day, and 4 of 10 on Tuesday the 6th is partly done.
    Habit read = habit("Read", Habit::Schedule::weekdays({1, 2, 3, 4, 5}));
    read.completions = {dayKey(2026, 1, 3)}; // a Saturday, not scheduled
    read.goalAmount = 10;
    read.progress = QMap<QString, int>{{dayKey(2026, 1, 6), 4}};
    added(read);
    const Habit focus = added(habit("Focus", Habit::Schedule::daily(), Habit::AutoTrack::focusSession(90)));

    const QVariantList header = week.header();
    ASSERT_EQ(header.size(), 7);
    EXPECT_EQ(header.at(2).toMap().value("letter").toString(), "W");
    EXPECT_EQ(header.at(2).toMap().value("day").toInt(), 7);
    EXPECT_TRUE(header.at(2).toMap().value("isToday").toBool());
    EXPECT_FALSE(header.at(1).toMap().value("isToday").toBool());

    // Mon 5: not done, scheduled; Tue 6: partial; Wed 7: today; Thu 8: to come.
    EXPECT_EQ(cell(week, 0, 0).value("accessibleValue").toString(), "Not done");
    EXPECT_EQ(cell(week, 0, 0).value("accessibleName").toString(), "Read, Jan 5, 2026");
    EXPECT_DOUBLE_EQ(cell(week, 0, 1).value("fillOpacity").toDouble(), 0.35);
    EXPECT_TRUE(cell(week, 0, 2).value("outlined").toBool());
    EXPECT_TRUE(cell(week, 0, 2).value("enabled").toBool());
    EXPECT_FALSE(cell(week, 0, 3).value("enabled").toBool());
    EXPECT_EQ(cell(week, 0, 3).value("accessibleValue").toString(), "Upcoming");
    EXPECT_EQ(cell(week, 0, 5).value("mark").toInt(), int(HabitWeekModel::Mark::Empty)) << "a rest day to come shows nothing";
    EXPECT_FALSE(cell(week, 1, 0).value("enabled").toBool()) << "automatic while auto-tracking is on";

    // Ticking today from the week card.
    week.toggleDay(0, 2);
    EXPECT_TRUE(store.isDone(stored(read), clock.now()));
    EXPECT_EQ(cell(week, 0, 2).value("mark").toInt(), int(HabitWeekModel::Mark::Checkmark));
    EXPECT_FALSE(cell(week, 0, 2).value("outlined").toBool());
    // Column 4 is Friday the 9th. Toggling a disabled cell changes nothing, whether it is disabled
    // for lying ahead or, as in the next toggle, for being automatic.
    week.toggleDay(0, 4); // a day to come
    EXPECT_FALSE(store.isDone(stored(read), at(2026, 1, 9)));
    week.toggleDay(1, 0); // automatic
    EXPECT_FALSE(store.isDone(stored(focus), at(2026, 1, 5)));

    // The previous week: a done rest day shows the accent; no column is today's.
    week.setWeekOffset(-1);
    EXPECT_EQ(week.title(), "DEC 29 \u2013 JAN 4");
    // Columns now start at 29 December, so 5 is Saturday the 3rd, done though not due, and 6 is
    // Sunday the 4th, a plain rest day.
    EXPECT_EQ(cell(week, 0, 5).value("mark").toInt(), int(HabitWeekModel::Mark::Checkmark));
    EXPECT_EQ(cell(week, 0, 6).value("mark").toInt(), int(HabitWeekModel::Mark::Dot));
    EXPECT_EQ(cell(week, 0, 6).value("accessibleValue").toString(), "Rest day");
    for (const QVariant &c : week.header())
        EXPECT_FALSE(c.toMap().value("isToday").toBool());

    EXPECT_EQ(week.data(week.index(1), HabitWeekModel::GoalTextRole).toString(), "Goal: 90-min focus session");
    // This changes both the text and the cells: the habit has no amount goal, so the text falls
    // back to checking off, and Monday's cell can be ticked.
    setFeature(&HabitFeatures::autoTracking, false);
    EXPECT_EQ(week.data(week.index(1), HabitWeekModel::GoalTextRole).toString(), "Goal: check off");
    EXPECT_TRUE(cell(week, 1, 0).value("enabled").toBool());
}

TEST_F(HabitWeekModelTest, StreakLine)
{
    HabitWeekModel week(&store);
    Habit daily = habit("Daily");
    // The 3rd to the 7th make five days in a row. The 1st, added next, is cut off by the undone
    // 2nd, so the best stays 5; counting completions would give 6.
    for (int d : {3, 4, 5, 6, 7})
        daily.completions.insert(dayKey(2026, 1, d));
    daily.completions.insert(dayKey(2026, 1, 1));
    added(daily);
    added(habit("Fresh", Habit::Schedule::weekdays({5, 1, 3})));
    EXPECT_TRUE(week.data(week.index(0), HabitWeekModel::HasStreakRole).toBool());
    EXPECT_EQ(week.data(week.index(0), HabitWeekModel::StreakTextRole).toString(), "5-day streak");
    EXPECT_EQ(week.data(week.index(0), HabitWeekModel::DetailTextRole).toString(),
              "\u00B7 best 5 \u00B7 Goal: check off \u00B7 Every day");
    EXPECT_EQ(week.data(week.index(0), HabitWeekModel::EditAccessibleNameRole).toString(), "Edit Daily");
    EXPECT_EQ(week.data(week.index(1), HabitWeekModel::StreakTextRole).toString(), "No streak yet");
    EXPECT_EQ(week.data(week.index(1), HabitWeekModel::DetailTextRole).toString(),
              "\u00B7 best 0 \u00B7 Goal: check off \u00B7 Mon, Wed, Fri");
    EXPECT_EQ(HabitTexts::streakText(2, true), "2-wk streak");
}

// --- Detail panel

TEST(HabitDetailCells, FirstMatchWins)
{
    using F = HabitDetailModel::Fill;
    // The first argument marks a blank day and wins over the others, then comes done, then
    // scheduled. If scheduled were tested before done, a day that is both, like 1 January in the
    // panel test below, would lose its accent.
    EXPECT_EQ(HabitDetailModel::fill(true, true, true), F::Clear);
    EXPECT_EQ(HabitDetailModel::fill(false, true, false), F::Accent) << "done on a rest day is the accent";
    EXPECT_EQ(HabitDetailModel::fill(false, false, true), F::Scheduled);
    EXPECT_EQ(HabitDetailModel::fill(false, false, false), F::Rest);
    EXPECT_DOUBLE_EQ(HabitDetailModel::fillOpacity(F::Scheduled), 0.08);
    EXPECT_DOUBLE_EQ(HabitDetailModel::fillOpacity(F::Rest), 0.03);
}

TEST_F(HabitWeekModelTest, DetailPanelFiguresAndMap)
{
    HabitDetailModel detail(&store);
    QAbstractItemModelTester tester(&detail, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // 84 cells are 12 weeks of 7 days, and the count holds before a habit is chosen.
    EXPECT_EQ(detail.rowCount(), 84);

    // Made eight days ago, done once: 1 of 8 due days is 12.5 %, shown as 13 %.
    Habit h = habit("Walk", Habit::Schedule::weekdays({1, 2, 3, 4, 5, 6, 7}));
    // 30 December to 7 January spans nine dates, and 1 of 9 would show as 11%, so the expected 13%
    // also pins that one end of the span is left out of the due days.
    h.createdAt = at(2025, 12, 30, 8);
    h.completions = {dayKey(2026, 1, 1)};
    added(h);
    detail.setHabitID(h.id);
    EXPECT_EQ(detail.rateValue(), "13%");
    EXPECT_EQ(detail.currentLabel(), "Current streak (days)");
    EXPECT_EQ(detail.bestLabel(), "Best streak (days)");
    EXPECT_EQ(detail.bestValue(), "1");

    // The rightmost column is this week: Monday to Wednesday drawn, Thursday on blank.
    const int thisWeek = 11 * 7;
    // Cells run week by week, so an index is week * 7 + day, with Monday as day 0. The last column
    // starts at 77 on 5 January, and cell 0 lies 77 days earlier, on 20 October. That span crosses
    // the end of summer time on 26 October 2025, so the dates have to be stepped as calendar days,
    // not as blocks of 24 hours.
    EXPECT_EQ(detail.cellDate(thisWeek), QDate(2026, 1, 5));
    EXPECT_EQ(detail.cellDate(0), QDate(2025, 10, 20));
    EXPECT_EQ(detail.cellFill(thisWeek + 2), HabitDetailModel::Fill::Scheduled) << "today is never blank";
    EXPECT_EQ(detail.cellFill(thisWeek + 3), HabitDetailModel::Fill::Clear);
    EXPECT_EQ(detail.cellFill(thisWeek + 6), HabitDetailModel::Fill::Clear);
    EXPECT_EQ(detail.cellFill(10 * 7 + 3), HabitDetailModel::Fill::Accent); // 1 January

    store.toggle(h, clock.now());
    EXPECT_EQ(detail.cellFill(thisWeek + 2), HabitDetailModel::Fill::Accent);

    // A times-a-week habit counts in weeks; nothing done reads 0 percent.
    Habit weekly = habit("Swim", Habit::Schedule::timesPerWeek(2));
    added(weekly);
    detail.setHabitID(weekly.id);
    EXPECT_EQ(detail.currentLabel(), "Current streak (weeks)");
    EXPECT_EQ(detail.bestLabel(), "Best streak (weeks)");
    EXPECT_EQ(detail.rateValue(), "0%");
    EXPECT_EQ(detail.mapAccessibleName(), "Last 12 weeks: 0 percent done");

    // On a Sunday the whole column is drawn.
    clock.set(at(2026, 1, 11, 20));
    // Called after the clock moves, so the cells are worked out from the new today. 11 January
    // ends the same Monday-to-Sunday week, so the last column still starts on the 5th and no day
    // in it lies ahead.
    detail.refresh();
    for (int d = 0; d < 7; ++d)
        EXPECT_NE(detail.cellFill(thisWeek + d), HabitDetailModel::Fill::Clear) << d;
}
