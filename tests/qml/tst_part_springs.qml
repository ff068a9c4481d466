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
}
