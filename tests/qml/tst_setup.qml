import QtQuick
import QtTest
import Sarvel

// The student's main road: type a goal, start, follow the countdown, go back, reset.
Item {
    id: root
    width: 1100
    height: 720

    Component { id: cardComponent; SessionSetupView { width: 560 } }
    Component { id: countdownComponent; FocusCountdownView { anchors.fill: parent } }
    Component { id: timerComponent; FocusTimerCard { width: 420 } }
    Component { id: editorComponent; WorkspaceLineupEditor {} }
    Component { id: wrapComponent
        WrapLayout {
            spacing: 8
            rowSpacing: 8
            Repeater { model: 3; delegate: Item { implicitWidth: 64; implicitHeight: 44 } }
        }
    }

    TestCase {
        name: "SetupMainPath"
        when: windowShown

        function init() {
            MotionPreference.reduceMotionOverride = "on"
        }

        function cleanup() {
            MeboAppStateManager.cancelCommitment()
            MeboAppStateManager.resetTimer()
            MeboAppStateManager.isCountdownPresented = false
            MeboAppStateManager.isCommitmentModeOn = true
            WorkspaceLineup.dismissEditor()
            MotionPreference.reduceMotionOverride = "system"
        }

        function findNamed(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_type_start_countdown_back_reset() {
            const card = createTemporaryObject(cardComponent, root)
            verify(card)
            const field = findNamed(card, "goalField")
            const start = findNamed(card, "startButton")
            verify(field && start)
            compare(start.enabled, false)
            compare(findNamed(card, "startHint").text, "Type what you're working on to start")

            field.focusField()
            for (const ch of "Essay intro")
                keyClick(ch)
            compare(card.viewModel.manualGoal, "Essay intro")
            tryCompare(start, "enabled", true)
            mouseClick(start)
            compare(MeboAppStateManager.focusGoal, "Essay intro")
            compare(MeboAppStateManager.isTimerActive, true)
            compare(MeboAppStateManager.isCountdownPresented, true)

            const countdown = createTemporaryObject(countdownComponent, root)
            compare(findNamed(countdown, "countdownStatus").text, "Working on")
            compare(findNamed(countdown, "countdownGoal").text, "Essay intro")
            mouseClick(findNamed(countdown, "countdownBack"))
            compare(MeboAppStateManager.isCountdownPresented, false)
            compare(MeboAppStateManager.isTimerActive, true)

            const timer = createTemporaryObject(timerComponent, root)
            compare(findNamed(timer, "timerDigits").text, "25:00")
            mouseClick(findNamed(timer, "timerReset"))
            compare(MeboAppStateManager.isTimerActive, false)
            compare(MeboAppStateManager.timerSecondsRemaining, MeboAppStateManager.timerTotalSeconds)
            compare(MeboAppStateManager.isGoalDefined, true)
        }

        function test_edit_tile_opens_the_editor() {
            const card = createTemporaryObject(cardComponent, root)
            mouseClick(findNamed(card, "editLineupTile"))
            compare(WorkspaceLineup.isEditorPresented, true)
            const editor = createTemporaryObject(editorComponent, root)
            keyClick(Qt.Key_Escape)
            compare(WorkspaceLineup.isEditorPresented, false)
        }

        function test_wrap_layout_item() {
            const wrap = createTemporaryObject(wrapComponent, root, { width: 200 })
            tryCompare(wrap, "implicitHeight", 96)
            compare(wrap.implicitWidth, 208)
            const tiles = []
            for (let i = 0; i < wrap.children.length; ++i)
                if (wrap.children[i].implicitWidth === 64)
                    tiles.push(wrap.children[i])
            compare(tiles.length, 3)
            compare(tiles[2].y, 52)
            compare(tiles[2].x, 0)
            wrap.width = 208
            tryCompare(wrap, "implicitHeight", 44)
            compare(tiles[2].x, 144)
        }
    }
}
