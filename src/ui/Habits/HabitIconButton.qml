import QtQuick
import Sarvel

// A small round icon button: a system symbol on a faint white circle. The week arrows, the row's
// pencil and the today card's steps share it in their own sizes.
ButtonBase {
    id: button
    property string symbol
    property string label
    property string toolTip
    property real side: 26
    property real symbolSize: 11
    property real symbolOpacity: 0.85
    property real circleOpacity: 0.08
    // How the button draws while disabled.
    property real disabledOpacity: 1

    implicitWidth: side
    implicitHeight: side
    opacity: enabled ? 1 : disabledOpacity
    hoverEnabled: true
    focusRingRadius: side / 2 + 3
    accessibleName: label

    background: Rectangle {
        radius: width / 2
        color: Ink.white(button.circleOpacity)
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: button.symbolSize + 2
            height: width
            name: button.symbol
            color: Ink.white(button.symbolOpacity)
        }
    }
    SarvelToolTip { shown: button.hovered && button.toolTip.length > 0; text: button.toolTip; delay: 600 }
}
