import QtQuick
import Sarvel

// The standard button on the dark surfaces: a quiet glass plate with a white label or symbol,
// brighter under the pointer, with a focus ring. Enter, Return and Space press it.
Item {
    id: button
    property string text
    // A symbol drawn before the label, or alone when there is no label.
    property string symbol
    property color textColor: "white"
    property font font: AppFont.appFont(13, AppFont.Medium)
    property real horizontalPadding: text.length > 0 ? 16 : 8
    property real verticalPadding: 7
    // What a screen reader announces; the label by default.
    property string accessibleName: text
    signal clicked()

    implicitWidth: row.implicitWidth + 2 * horizontalPadding
    implicitHeight: Math.max(row.implicitHeight + 2 * verticalPadding, 28)
    opacity: enabled ? 1 : 0.45
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.focusable: true
    Accessible.focused: activeFocus
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onSpacePressed: (event) => { event.accepted = true; if (enabled) clicked() }
    Keys.onReturnPressed: (event) => { event.accepted = true; if (enabled) clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = true; if (enabled) clicked() }

    Rectangle {
        objectName: "obsidianButtonPlate"
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(1, 1, 1, area.pressed ? 0.14 : area.containsMouse ? 0.1 : 0.06)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        SymbolIcon {
            visible: button.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: 12; height: 12
            name: button.symbol
            color: button.textColor
        }
        Text {
            visible: button.text.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            font: button.font
            color: button.textColor
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    Rectangle {
        // Keyboard focus ring.
        visible: button.activeFocus
        anchors.fill: parent
        anchors.margins: -3
        radius: 10
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(1, 1, 1, 0.45)
    }
}
