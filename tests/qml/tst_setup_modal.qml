import QtQuick
import QtTest
import Sarvel

// The student's way through the real set-up modal inside the window's shell: the modal opens
// from the focus page, Escape closes it at once; a typed goal starts a session, the modal
// closes, the intro plays and the countdown takes the content panel.
Item {
    id: root
    width: 1140
    height: 740

    Component { id: shellComponent; MainContentView { anchors.fill: parent } }

    TestCase {
        name: "SetupModalMainPath"
        when: windowShown

        function cleanup() {
            MeboAppStateManager.isSessionSetupPresented = false
            MeboAppStateManager.finishSessionIntro(false)
            MeboAppStateManager.cancelCommitment()
            MeboAppStateManager.resetTimer()
            MeboAppStateManager.isCountdownPresented = false
            MeboAppStateManager.selectedTab = "dashboard"
            MotionPreference.reduceMotionOverride = "system"
        }

        function findNamed(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            // Some items (the web views' inner parts) carry no child list.
            if (item.children === undefined || item.children === null)
                return null
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        // Opens the modal and waits until its form has faded in; looked up afresh each time, as
        // the shell may still be settling its page.
        function openModal(shell) {
            MeboAppStateManager.isSessionSetupPresented = true
            tryVerify(() => {
                const form = findNamed(shell, "setupCard")
                return form !== null && form.opacity === 1
            }, 5000, "the modal comes up and its form fades in")
            return findNamed(shell, "setupModalCard")
        }

        function test_escape_right_after_opening_closes() {
            MotionPreference.reduceMotionOverride = "off"
            MeboAppStateManager.selectedTab = "focus"
            const shell = createTemporaryObject(shellComponent, root)
            tryVerify(() => findNamed(shell, "page:focus") !== null, 5000)
            const card = openModal(shell)
            compare(findNamed(card, "setupModalTitle").text, "Start a focus session")
            compare(findNamed(card, "setupModalCancel").text, "Cancel")
            keyClick(Qt.Key_Escape)
            compare(MeboAppStateManager.isSessionSetupPresented, false)
            tryVerify(() => findNamed(shell, "setupModalCard") === null, 5000, "the host removes the modal")

            // Cancel closes it the same way.
            const again = openModal(shell)
            mouseClick(findNamed(again, "setupModalCancel"))
            compare(MeboAppStateManager.isSessionSetupPresented, false)
        }

        function test_type_start_intro_countdown() {
            MotionPreference.reduceMotionOverride = "off"
            MeboAppStateManager.selectedTab = "focus"
            const shell = createTemporaryObject(shellComponent, root)
            tryVerify(() => findNamed(shell, "page:focus") !== null, 5000)
            const card = openModal(shell)

            const tiles = findNamed(card, "workspaceTiles")
            const label = findNamed(tiles, "tileLabel")
            verify(label && label.text.length > 0, "the lineup tiles carry their names")

            findNamed(card, "goalField").focusField()
            for (const ch of "Outline the lab report")
                keyClick(ch)
            const start = findNamed(card, "startButton")
            tryCompare(start, "enabled", true)
            mouseClick(start)

            compare(MeboAppStateManager.isSessionSetupPresented, false)
            compare(MeboAppStateManager.focusGoal, "Outline the lab report")
            compare(MeboAppStateManager.isSessionIntroPlaying, true)
            tryVerify(() => findNamed(shell, "page:intro") !== null, 5000, "the intro takes the panel")
            // The intro's page says it is done.
            MeboAppStateManager.finishSessionIntro(true)
            compare(MeboAppStateManager.isTimerActive, true)
            compare(MeboAppStateManager.isCountdownPresented, true)
            tryVerify(() => findNamed(shell, "page:countdown") !== null, 5000, "the countdown takes the panel")
            const countdown = findNamed(shell, "page:countdown")
            compare(findNamed(countdown, "countdownGoal").text, "Outline the lab report")
            compare(findNamed(countdown, "countdownStatus").text, "Working on")
        }

        function test_tiles_name_the_lineup_and_choose() {
            MeboAppStateManager.selectedTab = "focus"
            const shell = createTemporaryObject(shellComponent, root)
            tryVerify(() => findNamed(shell, "page:focus") !== null, 5000)
            const card = openModal(shell)
            const tiles = findNamed(card, "workspaceTiles")
            const names = WorkspaceLineup.apps.map(a => a.tileName)
            const shown = []
            const tileItems = []
            for (let i = 0; i < tiles.children.length; ++i) {
                const l = findNamed(tiles.children[i], "tileLabel")
                if (l) {
                    shown.push(l.text)
                    tileItems.push(tiles.children[i])
                }
            }
            compare(shown, names)
            // A click on the last tile makes it the work app.
            mouseClick(tileItems[tileItems.length - 1])
            compare(setupFormOf(card).viewModel.selectedWorkspaceApp, WorkspaceLineup.apps[names.length - 1].name)
        }

        function setupFormOf(card) { return findNamed(card, "setupCard") }
    }
}
