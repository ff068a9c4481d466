import QtQuick
import Sarvel

// One saved conversation in the history: its title and start, the click that reopens it, and
// its own delete button. Selected while it is the assistant's current conversation.
Item {
    id: row
    required property string conversationID
    required property string title
    required property string detail
    required property bool isSelected
    required property string accessibleName
    required property string deleteLabel
    property color accent: "white"
    signal openRequested()
    signal deleteRequested()
    readonly property bool hovering: hover.hovered

    implicitHeight: line.implicitHeight + 16

    HoverHandler { id: hover }
    CardShape {
        anchors.fill: parent
        radius: 12
        borderInside: true
        color: row.isSelected ? Qt.rgba(row.accent.r, row.accent.g, row.accent.b, 0.18) : Ink.fillTile
        borderWidth: row.isSelected ? 1.5 : 1
        borderColor: row.isSelected ? row.accent : Ink.white(row.hovering ? 0.3 : 0.08)
    }
    Item {
        id: line
        x: 12
        y: 8
        width: parent.width - 12 - 4
        implicitHeight: Math.max(openButton.implicitHeight, deleteButton.implicitHeight)
        height: implicitHeight

        PlainButton {
            id: openButton
            objectName: "historyRowOpen"
            anchors.left: parent.left
            anchors.right: deleteButton.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            accessibleName: row.accessibleName
            Accessible.selected: row.isSelected
            onClicked: row.openRequested()
            Column {
                spacing: 3
                Text {
                    objectName: "historyRowTitle"
                    width: openButton.width
                    text: row.title
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font: AppFont.appFont(13, AppFont.Semibold)
                    color: Ink.white(row.isSelected ? 1 : 0.85)
                }
                Text {
                    objectName: "historyRowDetail"
                    width: openButton.width
                    text: row.detail
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font: AppFont.appFont(11, AppFont.Regular)
                    color: Ink.textTertiary
                }
            }
        }
        PlainButton {
            id: deleteButton
            objectName: "historyRowDelete"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            accessibleName: row.deleteLabel
            onClicked: row.deleteRequested()
            Item {
                implicitWidth: 11 + 16
                implicitHeight: 11 + 16
                SymbolIcon {
                    anchors.centerIn: parent
                    width: 11; height: 11
                    pointSize: 11
                    name: "trash"
                    color: Ink.textCaption
                }
            }
        }
    }
}
