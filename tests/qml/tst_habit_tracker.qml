import QtQuick
import QtTest
import Sarvel
import SarvelTest

// The habit page driven as a student would, through the shared store: create, tick, edit,
// archive and delete a habit, each change reaching the habits file.
TestCase {
    id: test
    name: "HabitTrackerPage"
    visible: true
    when: windowShown
    width: 1100
    height: 900

    Component {
        id: pageComponent
        HabitTrackerView { width: 1100; height: 900 }
    }

    function init() {
        TestSupport.activateHabits("qml-student")
    }
    Item { id: heartbeat }
    NumberAnimation {
        id: keepClockRunning
        target: heartbeat
        property: "x"
        from: 0
        to: 1
        duration: 1000
        loops: Animation.Infinite
    }

    function cleanup() {
        keepClockRunning.stop()
        AnimationClock.uninstall()
        MotionPreference.reduceMotionOverride = "system"
        TestSupport.deactivateHabits()
    }

    // Popups live in the window's overlay, outside the page.
    function find(name) {
        const item = findChild(test.Window.window.contentItem, name)
        verify(item !== null, "no " + name)
        return item
    }
    function stored(name) {
        const text = TestSupport.readHabitsFile("qml-student")
        verify(text.length > 0, "no habits file")
        for (const h of JSON.parse(text).habits) {
            if (h.name === name)
                return h
        }
        return null
    }
    // Lets the page lay itself out after a change, as the next frame would.
    function settle() {
        waitForRendering(test)
    }
    // How many items named `name` under `item` are shown.
    function shownCount(item, name) {
        let n = item.objectName === name && item.visible ? 1 : 0
        for (let i = 0; i < item.children.length; ++i)
            n += shownCount(item.children[i], name)
        return n
    }
    function todayKey() {
        return Qt.formatDate(new Date(), "yyyy-MM-dd")
    }

    // The detail panel unfolds under its row over 0.2 s, easing out and fading in as it does, and
    // folds away the same way, showing its own habit until it has gone; under Reduce Motion it is
    // there or gone at once. Read frame by frame on a stepped animation clock.
    function test_the_detail_panel_unfolds_over_its_frames_data() {
        return [
            { tag: "60 frames a second", frame: 16 },
            { tag: "a slow machine's frames", frame: 45 },
        ]
    }
    function test_the_detail_panel_unfolds_over_its_frames(data) {
        const id = TestSupport.addHabit("Read").toLowerCase()
        const page = createTemporaryObject(pageComponent, test)
        const tracker = page.viewModel
        settle()
        const row = find("habitRow-Read")
        const fold = findChild(row, "detailFold")
        verify(fold !== null)
        const closedHeight = row.height
        compare(fold.height, 0)
        verify(!fold.visible)

        // The clock stops between animations, and one that comes while it stands starts late by
        // the time the test itself took: one animation kept going holds it running.
        AnimationClock.install()
        keepClockRunning.start()
        AnimationClock.step(16)
        tracker.toggleExpanded(id)
        const panel = findChild(fold, "detailPanel")
        verify(panel !== null, "the panel is made as the row opens")
        const full = panel.implicitHeight + 10
        verify(full > 100)
        const follow = function(opening) {
            for (let t = data.frame; t < 200 + data.frame; t += data.frame) {
                AnimationClock.step(data.frame)
                const eased = TestSupport.eased(Motion.easeOutCurve, Math.min(1, t / 200))
                const openness = opening ? eased : 1 - eased
                verify(Math.abs(fold.height - full * openness) < 0.5,
                       "at " + t + " ms the panel is " + fold.height + " high, not " + full * openness)
                verify(Math.abs(fold.opacity - openness) < 0.01, "at " + t + " ms its opacity is " + fold.opacity)
                // The row grows with it, laid out as the frame is.
                if (isPolishScheduled(fold.parent))
                    waitForItemPolished(fold.parent)
                compare(row.height, closedHeight + fold.height)
                if (openness > 0)
                    compare(findChild(fold, "detailPanel").model.habitId, id)
            }
        }
        follow(true)
        compare(fold.height, full)
        compare(fold.opacity, 1)

        // Closed: it folds away showing the same habit, then goes.
        tracker.toggleExpanded(id)
        compare(tracker.expandedID, "")
        follow(false)
        compare(fold.height, 0)
        verify(!fold.visible)
        keepClockRunning.stop()
        AnimationClock.uninstall()

        // Under Reduce Motion it opens and closes at once.
        MotionPreference.reduceMotionOverride = "on"
        tracker.toggleExpanded(id)
        compare(fold.height, full)
        tracker.toggleExpanded(id)
        compare(fold.height, 0)
        MotionPreference.reduceMotionOverride = "system"
    }

    // The reminder's time is typed as the reminder editor's is; Up steps the hour under the cursor,
    // a text that names no time is marked and keeps the sheet open, and a save takes what is typed.
    function test_the_reminder_time_is_typed() {
        const page = createTemporaryObject(pageComponent, test)
        const tracker = page.viewModel
        find("habitSetupCard").viewModel.start = "Start empty"
        mouseClick(find("setupContinue"))
        settle()
        mouseClick(find("newHabit"))
        verify(tracker.editing !== null)
        tryCompare(find("habitName"), "activeFocus", true)
        for (const c of "Walk")
            keyClick(c)
        compare(tracker.editing.remind, false)
        find("remindSwitch").press()
        const field = find("reminderTime")
        tryCompare(field, "visible", true)
        settle()
        const typeIn = function(text) {
            field.forceActiveFocus()
            field.selectAll()
            for (const c of text)
                keyClick(c)
        }
        // Up takes what is typed, then steps the hour under the cursor.
        typeIn("745pm")
        keyClick(Qt.Key_Home)
        keyClick(Qt.Key_Up)
        compare(tracker.editing.reminderHour, 20)
        compare(tracker.editing.reminderMinute, 45)
        compare(field.text, tracker.editing.reminderTimeText)
        keyClick(Qt.Key_Down) // the cursor stays in the hour
        keyClick(Qt.Key_Down)
        compare(tracker.editing.reminderHour, 18)
        compare(tracker.editing.reminderMinute, 45)
        keyClick(Qt.Key_Up)

        typeIn("soon")
        mouseClick(find("saveHabit"))
        verify(field.invalid)
        verify(tracker.editing !== null)
        compare(tracker.editing.reminderHour, 19)

        // Return takes it and saves, as it does from the name.
        typeIn("6am")
        keyClick(Qt.Key_Return)
        tryCompare(tracker, "editing", null)
        compare(stored("Walk").reminderHour, 6)
        compare(stored("Walk").reminderMinute, 0)
    }

    function test_a_student_runs_the_tracker() {
        const page = createTemporaryObject(pageComponent, test)
        const tracker = page.viewModel

        // Before onboarding: the set-up card and no "New Habit".
        compare(tracker.body, HabitTrackerModel.Setup)
        compare(find("newHabit").visible && find("newHabit").parent.visible, false)
        const setup = find("habitSetupCard")
        setup.viewModel.start = "Start empty"
        mouseClick(find("setupContinue"))
        compare(tracker.body, HabitTrackerModel.Empty)
        verify(find("habitEmptyState").visible, "the empty state shows for an empty body")
        compare(HabitStore.habitCount, 0)
        compare(tracker.summaryLine, "Build routines that stick. Everything stays on this computer.")

        // Create: Return does nothing while Save is disabled.
        settle()
        mouseClick(find("newHabit"))
        verify(tracker.editing !== null)
        const save = find("saveHabit")
        compare(save.enabled, false)
        const nameField = find("habitName")
        tryCompare(nameField, "activeFocus", true)
        keyClick(Qt.Key_Return)
        verify(tracker.editing !== null)
        for (const c of "Read")
            keyClick(c)
        compare(tracker.editing.name, "Read")
        compare(save.enabled, true)
        settle()
        mouseClick(find("symbol-book.fill"))
        mouseClick(save)
        tryCompare(tracker, "editing", null)
        compare(tracker.body, HabitTrackerModel.Cards)
        compare(find("habitEmptyState").visible, false)
        const created = stored("Read")
        verify(created !== null)
        compare(created.symbol, "book.fill")

        // Tick today from the today card.
        settle()
        mouseClick(findChild(find("todayPill-Read"), "pillMain"))
        verify(stored("Read").completions.indexOf(todayKey()) >= 0)
        compare(tracker.today.doneCount, 1)
        // The week row marks today's cell, and only it, done.
        settle()
        compare(shownCount(find("habitRow-Read"), "dayCheckmark"), 1)

        // Edit from the row's pencil: an amount goal of 3 pages, saved with Return.
        settle()
        mouseClick(findChild(find("habitRow-Read"), "editHabit"))
        verify(tracker.editing !== null)
        compare(tracker.editing.isNew, false)
        compare(tracker.editing.title, "Edit Habit")
        tracker.editing.goalChoice = "Reach an amount"
        const goal = find("goalStepper")
        tryCompare(goal, "visible", true)
        settle()
        for (let i = 0; i < 8; ++i)
            mouseClick(findChild(goal, "decrease"))
        compare(tracker.editing.goalAmount, 2)
        compare(findChild(goal, "decrease").enabled, true)
        mouseClick(findChild(goal, "decrease"))
        compare(tracker.editing.goalAmount, 1)
        compare(findChild(goal, "decrease").enabled, false)
        mouseClick(findChild(goal, "increase"))
        mouseClick(findChild(goal, "increase"))
        // The reminder switch reports a flip; the form holds the value.
        const remind = find("remindSwitch")
        const wasReminding = tracker.editing.remind
        remind.press()
        compare(tracker.editing.remind, !wasReminding)
        compare(remind.checked, !wasReminding)
        remind.press()
        compare(tracker.editing.remind, wasReminding)
        tracker.editing.goalUnit = " pages "
        find("habitName").forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryCompare(tracker, "editing", null)
        compare(stored("Read").goalAmount, 3)
        compare(stored("Read").goalUnit, "pages")

        // The row opens its detail panel.
        settle()
        mouseClick(findChild(find("habitRow-Read"), "rowButton"))
        tryCompare(tracker, "expandedID", created.id.toLowerCase())
        tryVerify(function() { return find("detailPanel").visible }, 2000, "the panel unfolds")

        // Archive from the row's context menu; the page empties.
        settle()
        mouseClick(find("habitRow-Read"), 40, 20, Qt.RightButton)
        const archive = find("menu-Archive")
        tryCompare(archive, "visible", true)
        mouseClick(archive)
        tryCompare(tracker, "body", HabitTrackerModel.Empty)
        compare(stored("Read").archived, true)

        // Delete waits for the confirmation; dismissing it first deletes nothing.
        tracker.requestDelete(created.id)
        const dialog = find("habitDeletePopup")
        tryCompare(dialog, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(tracker, "hasPendingDelete", false)
        verify(stored("Read") !== null)
        tracker.requestDelete(created.id)
        tryCompare(dialog, "opened", true)
        mouseClick(find("deleteConfirm"))
        tryCompare(tracker, "hasPendingDelete", false)
        compare(stored("Read"), null)
        compare(HabitStore.habitCount, 0)
    }
}
