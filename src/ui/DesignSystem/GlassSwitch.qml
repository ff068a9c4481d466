import QtQuick
import Sarvel

// The on/off switch: the label, then a capsule track with a pearly knob that slides with a
// springy motion and stretches while pressed. Without a tint the track takes the accent of the
// selected page. With Reduce Motion the knob moves at once.
// The switch never writes `checked` itself: a press emits `toggled()` and the owner flips the
// value it binds, so the owner's binding stays in place.
CheckBase {
    id: control
    property var tint: undefined

    readonly property color trackColor: DesignRules.switchTint(tint, MeboAppStateManager.selectedTab)
    readonly property bool animates: !Motion.reduceMotion

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(24, row.implicitHeight)
    opacity: enabled ? 1 : 0.45
    pointingCursor: false
    focusFrame: frame
    focusRingRadius: 15
    focusColor: Ink.white(0.55)
    focusZ: 1
    onClicked: toggled()
    // Only the track takes the pointer; the label's words leave the switch alone.
    containmentMask: Item {
        x: row.x + frame.x
        y: row.y + frame.y
        width: frame.width
        height: frame.height
    }

    function press() {
        activate()
    }

    // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
    contentItem: Item { // qmllint disable deferred-property-id
        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Text {
                visible: control.text.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: AppFont.appFont(13, AppFont.Regular)
                color: "white"
            }
            Item {
                id: frame
                width: 44
                height: 24
                anchors.verticalCenter: parent.verticalCenter
                CardShape {
                    objectName: "switchTrack"
                    anchors.fill: parent
                    radius: height / 2
                    color: control.checked ? control.trackColor : Ink.fillActive
                    borderWidth: 1
                    borderInside: true
                    borderColor: Ink.white(control.checked ? 0.18 : 0.1)
                    Behavior on color { enabled: control.animates; ColorAnimation { duration: 300 } }
                }
                GlassKnob {
                    id: knob
                    objectName: "switchKnob"
                    property real knobX: DesignRules.knobX(control.checked, control.pressed)
                    property real knobWidth: DesignRules.knobWidth(control.pressed)
                    z: 2
                    x: knobX - margin
                    y: (frame.height - 30) / 2 - margin
                    width: knobWidth + 2 * margin
                    height: 30 + 2 * margin
                    Behavior on knobX {
                        enabled: control.animates
                        SpringAnimation { spring: DesignRules.knobSpring; damping: DesignRules.knobSpringDamping; epsilon: 0.05 }
                    }
                    Behavior on knobWidth {
                        enabled: control.animates
                        SpringAnimation { spring: DesignRules.knobSpring; damping: DesignRules.knobSpringDamping; epsilon: 0.05 }
                    }
                }
            }
        }
    }
}
