import QtQuick
import Sarvel

// A small, dimmed secondary action; the padding counts as part of its click area.
Item {
    id: action
    property string text
    property string symbol
    // The label's colour; a destructive action tints it.
    property color textColor: Ink.textTertiary
    signal clicked()

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 20
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.focusable: true
    Accessible.focused: activeFocus
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onSpacePressed: (event) => { event.accepted = true; if (enabled) clicked() }
    Keys.onReturnPressed: (event) => { event.accepted = true; if (enabled) clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = true; if (enabled) clicked() }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        SymbolIcon {
            visible: action.symbol.length > 0
            name: action.symbol
            pointSize: 12
            width: 12; height: 12
            anchors.verticalCenter: parent.verticalCenter
            color: label.color
        }
        Text {
            id: label
            text: action.text
            font: AppFont.appFont(13, AppFont.Medium)
            color: action.textColor
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: action.clicked()
    }
    Rectangle {
        // Keyboard focus ring.
        visible: action.activeFocus
        anchors.fill: parent
        anchors.margins: 4
        radius: 8
        color: "transparent"
        border.width: 2
        border.color: Ink.white(0.45)
    }
}
