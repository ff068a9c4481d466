pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// The running conversation: who spoke and what, in order, and "New chat". It grows with the
// page, which scrolls as a whole. Messages are plain text the student can select and copy.
Item {
    id: card
    property color accent
    property var messages
    signal newChat()

    implicitHeight: column.implicitHeight + 48
    height: visible ? implicitHeight : 0

    LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 22 }
    Column {
        id: column
        x: 24
        y: 24
        width: card.width - 48
        spacing: 12
        Repeater {
            model: card.messages
            delegate: Column {
                id: entry
                required property string speaker
                required property string text
                required property bool isStudent
                width: column.width
                spacing: 3
                Text {
                    objectName: "speakerLabel"
                    text: entry.speaker
                    font: AppFont.appFont(11, AppFont.Bold)
                    color: entry.isStudent ? Ink.textCaption : card.accent
                }
                TextEdit {
                    objectName: "messageText"
                    width: parent.width
                    text: parent.text
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    font: AppFont.appFont(13, AppFont.Regular)
                    color: Ink.textBody
                    selectionColor: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.45)
                    selectedTextColor: "white"
                    wrapMode: TextEdit.Wrap
                }
            }
        }
        QuietAction {
            objectName: "newChat"
            x: -10
            text: "New chat"
            onClicked: card.newChat()
        }
    }
}
