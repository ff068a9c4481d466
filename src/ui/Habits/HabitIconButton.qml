import QtQuick
import Sarvel

// A small round icon button: a system symbol on a faint white circle. The week arrows, the row's
// pencil and the today card's steps share it in their own sizes.
Item {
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
    signal clicked()

    implicitWidth: side
    implicitHeight: side
    opacity: enabled ? 1 : disabledOpacity

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: if (button.enabled) button.clicked()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Ink.white(button.circleOpacity)
    }
    SymbolIcon {
        anchors.centerIn: parent
        width: button.symbolSize + 2
        height: width
        name: button.symbol
        color: Ink.white(button.symbolOpacity)
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    SarvelToolTip { shown: area.containsMouse && button.toolTip.length > 0; text: button.toolTip; delay: 600 }
}
