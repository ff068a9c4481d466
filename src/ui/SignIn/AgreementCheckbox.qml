import QtQuick
import Sarvel

// A checkbox with a rich label whose links go to `linkActivated`; a click on the label's words
// leaves the box as it is.
Row {
    id: box
    property bool checked: false
    property string label          // rich text
    property string accessibleText
    signal toggled()
    signal linkActivated(string link)

    spacing: 8
    width: parent ? parent.width : 320

    Rectangle {
        id: tick
        objectName: "checkboxTick"
        width: 16
        height: 16
        radius: 4
        y: 1
        color: box.checked ? Qt.rgba(0.84, 0.79, 1.0, 0.9) : Ink.fillControl
        border.width: 1
        border.color: box.checked ? "transparent" : Ink.edgeFocus
        activeFocusOnTab: true
        Accessible.role: Accessible.CheckBox
        Accessible.name: box.accessibleText
        Accessible.checkable: true
        Accessible.checked: box.checked
        Accessible.onPressAction: box.toggled()
        Accessible.onToggleAction: box.toggled()
        Keys.onSpacePressed: box.toggled()
        Text {
            anchors.centerIn: parent
            visible: box.checked
            text: "✓"
            color: "#0b0b0f"
            font: AppFont.appFont(11, AppFont.Bold)
        }
        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            cursorShape: Qt.PointingHandCursor
            onClicked: box.toggled()
        }
    }
    Text {
        width: box.width - tick.width - box.spacing
        text: SignInTexts.tinted(box.label)
        textFormat: Text.RichText
        wrapMode: Text.WordWrap
        font: AppFont.appFont(12, AppFont.Medium)
        color: Ink.textStrong
        linkColor: SignInTexts.linkTint
        onLinkActivated: (link) => box.linkActivated(link)
        HoverHandler { cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor }
    }
}
