import QtQuick
import QtQuick.Controls.Basic as Basic
import Sarvel

// The app's slider on dark surfaces: a faint track filled in the accent up to the value, and a
// white knob ringed in the accent. Without an accent it takes the selected page's.
Basic.Slider {
    id: control
    property color accent: SquircleTokens.accentColor(MeboAppStateManager.selectedTab)

    snapMode: Basic.Slider.SnapAlways
    implicitHeight: 24
    padding: 3

    background: Item {
        objectName: "sliderTrack"
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: control.availableWidth
        height: 4
        CardShape { anchors.fill: parent; radius: 2; color: Ink.white(0.14) }
        CardShape {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: control.accent
        }
    }
    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: 18; height: 18; radius: 9
        color: "white"
        border.width: control.visualFocus ? 3 : 2
        border.color: control.accent
    }
}
