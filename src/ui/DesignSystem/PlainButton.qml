import QtQuick
import Sarvel

// A plain-style button: whatever it holds, pressed by a click, or by Enter, Return or Space when
// it has the keyboard focus (Tab reaches it), with a focus ring and a name for screen readers.
Item {
    id: button
    property string accessibleName
    property string accessibleDescription
    property real focusRadius: 8
    // A switch-like button (a checkbox row) says so, and whether it is on.
    property int accessibleRole: Accessible.Button
    property bool checked: false
    readonly property bool hovered: area.containsMouse
    readonly property bool pressed: area.pressed
    // Not "content": a delegate built on this button reads its page's own "content" by that name.
    default property alias pressableContent: holder.data
    readonly property Item contentItem: holder.children.length > 0 ? holder.children[0] : null
    signal clicked()

    implicitWidth: contentItem ? contentItem.implicitWidth : 0
    implicitHeight: contentItem ? contentItem.implicitHeight : 0
    activeFocusOnTab: true
    Accessible.role: accessibleRole
    Accessible.checkable: accessibleRole === Accessible.CheckBox
    Accessible.checked: checked
    Accessible.name: accessibleName
    Accessible.description: accessibleDescription
    Accessible.focusable: true
    Accessible.focused: activeFocus
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onSpacePressed: (event) => { event.accepted = true; if (enabled) clicked() }
    Keys.onReturnPressed: (event) => { event.accepted = true; if (enabled) clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = true; if (enabled) clicked() }

    Item {
        id: holder
        anchors.fill: parent
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    Rectangle {
        // Keyboard focus ring.
        visible: button.activeFocus
        anchors.fill: parent
        anchors.margins: -3
        radius: button.focusRadius + 3
        color: "transparent"
        border.width: 2
        border.color: Ink.white(0.45)
    }
}
