import QtQuick
import QtTest
import Sarvel
import SarvelTest

// Every spring a view moves by is the one its design names, read from the view's own model: the
// spring each view's animation holds is the response and damping fraction of the table, as the
// spring of Qt Quick's stepped SpringAnimation.
Item {
    id: root
    width: 1140
    height: 740

    Component { id: switchComponent; GlassSwitch { text: "Commitment mode" } }
    Component { id: shellComponent; MainContentView { anchors.fill: parent } }
    Component { id: modalComponent; SessionSetupModal { anchors.fill: parent } }
    Component { id: editorComponent; WorkspaceLineupEditor { objectName: "lineupEditor" } }
    Component { id: dialComponent; FocusDial {} }
    Component { id: celebrationComponent; SessionCelebrationView { anchors.fill: parent } }
    Component { id: sidebarComponent; ExpandedSidebar { width: 236; height: 740 } }

    TestCase {
        name: "PartSprings"
        when: windowShown

        function init() {
            MotionPreference.reduceMotionOverride = "off"
        }
        function cleanup() {
            MotionPreference.reduceMotionOverride = "system"
        }

        function test_springs_data() {
            return [
                { tag: "switch knob", component: switchComponent, item: "switchKnob", property: "knobX", response: 0.3, damping: 0.62 },
                { tag: "sidebar width", component: shellComponent, item: "sidebarColumn", property: "width", response: 0.45, damping: 1.0 },
                { tag: "set-up modal entrance", component: modalComponent, item: "setupModalEntrance", property: "scale", response: 0.36, damping: 0.9 },
                { tag: "lineup editor entrance", component: editorComponent, item: "lineupEditor", property: "scale", response: 0.36, damping: 0.9 },
                { tag: "dial dot", component: dialComponent, item: "dialDot", property: "rotation", response: 0.25, damping: 0.6 },
                { tag: "padlock pulse", component: celebrationComponent, item: "padlockBody", property: "scale", response: 0.35, damping: 0.8 },
                { tag: "sidebar selection", component: sidebarComponent, item: "sidebarPill", property: "y", response: 0.45, damping: 0.8 },
            ]
        }

        function test_springs(data) {
            const view = createTemporaryObject(data.component, root)
            verify(view, "the view is made")
            const animation = TestSupport.behaviorAnimation(view, data.item, data.property)
            verify(animation, data.item + " animates its " + data.property)
            verify(animation.spring !== undefined, data.item + " moves on a spring")
            const want = TestSupport.spring(data.response, data.damping)
            verify(want.spring > 0)
            fuzzyCompare(animation.spring, want.spring, 1e-9)
            fuzzyCompare(animation.damping, want.damping, 1e-9)
        }
    }

    // The sidebar's selection pill slides from row to row on its spring, frame by frame on a
    // stepped clock, the same path at 5 frames a second as at 60.
    TestCase {
        name: "SidebarPill"
        when: windowShown

        property var sidebar
        property var pill
        property var list

        function init() {
            MotionPreference.reduceMotionOverride = "off"
            MeboAppStateManager.selectedTab = "focus"
            sidebar = createTemporaryObject(sidebarComponent, root)
            pill = findChild(sidebar, "sidebarPill")
            list = findChild(sidebar, "sidebarRows")
            verify(pill && list)
            tryVerify(() => list.currentItem !== null && pill.visible && pill.y === list.currentItem.y)
            AnimationClock.install()
        }
        function cleanup() {
            AnimationClock.uninstall()
            MotionPreference.reduceMotionOverride = "system"
            MeboAppStateManager.selectedTab = "dashboard"
        }

        // Where the pill is `ms` after it left `from` for `to`: Qt Quick's spring steps 16 ms at
        // a time, carrying what is left of a longer frame to the next.
        function springAt(from, to, ms) {
            const p = TestSupport.spring(0.45, 0.8)
            let x = from, v = 0
            for (let t = 16; t <= ms; t += 16) {
                v += p.spring * (to - x) - p.damping * v
                x += v * 0.016
            }
            return x
        }

        function test_slides_on_its_spring_data() {
            return [
                { tag: "60 frames a second", frame: 16 },
                { tag: "5 frames a second", frame: 200 },
            ]
        }
        function test_slides_on_its_spring(data) {
            const from = pill.y
            MeboAppStateManager.selectedTab = "artifacts"
            const to = list.currentItem.y
            verify(to - from > 100, "the notes row lies well below the focus row")
            compare(pill.y, from, "the pill leaves from the row left, not from the new one")
            let peak = from
            for (let t = data.frame; t <= 1400; t += data.frame) {
                AnimationClock.step(data.frame)
                const want = springAt(from, to, t)
                verify(Math.abs(pill.y - want) < 1, "at " + t + " ms the pill is at " + pill.y + ", the spring at " + want)
                peak = Math.max(peak, pill.y)
            }
            // Damping 0.8 swings about 1.5 % past the row before it settles; a timed highlight never does.
            verify(peak > to + 0.01 * (to - from) && peak < to + 0.03 * (to - from), "peak " + peak + " for a row at " + to)
            fuzzyCompare(pill.y, to, 0.3)
            compare(pill.height, list.currentItem.height)
        }

        function test_jumps_under_reduce_motion_and_onto_a_first_row() {
            MotionPreference.reduceMotionOverride = "on"
            MeboAppStateManager.selectedTab = "calendar"
            compare(pill.y, list.currentItem.y, "under Reduce Motion the pill stands on the new row at once")
            MotionPreference.reduceMotionOverride = "off"

            // A page with no row hides the pill; the next row gets it at once, with no slide
            // from where it last stood.
            MeboAppStateManager.selectedTab = "settings"
            verify(!pill.visible)
            MeboAppStateManager.selectedTab = "artifacts"
            verify(pill.visible)
            compare(pill.y, list.currentItem.y)
            AnimationClock.step(16)
            compare(pill.y, list.currentItem.y)
        }
    }
}
