import QtQuick
import Sarvel

// One reminder: the completion button, the title with its priority marks, the first line of the
// notes and the detail line. Opening it or choosing Edit asks the column for the editor.
Item {
    id: row
    required property string reminderId
    required property string title
    required property string notesLine
    required property string listColor
    required property string priorityMarks
    required property string subtitle
    required property bool repeats
    required property bool hasAlert
    required property bool hasLink
    required property bool isCompleted
    required property bool isOverdue
    required property RemindersColumnModel columnModel
    readonly property color overdueColor: Qt.rgba(0.96, 0.52, 0.52, 1)
    readonly property color tint: listColor.length > 0 ? listColor : "white"
    signal openRequested(string reminderId)

    implicitHeight: Math.max(check.height, texts.implicitHeight) + 24

    InnerObsidianCard { anchors.fill: parent; cornerRadius: 12 }

    PlainButton {
        id: check
        x: 12; y: 12
        width: 16; height: 16
        focusRadius: 8
        accessibleName: row.isCompleted ? "Mark " + row.title + " as not completed" : "Complete " + row.title
        SarvelToolTip { shown: check.hovered; text: row.isCompleted ? "Mark as not completed" : "Mark as completed" }
        onClicked: row.columnModel.setCompleted(row.reminderId, !row.isCompleted)
        SymbolIcon {
            anchors.fill: parent
            name: row.isCompleted ? "checkmark.circle.fill" : "circle"
            color: row.isCompleted ? row.tint : Ink.textMuted
        }
    }

    PlainButton {
        id: details
        x: check.x + check.width + 12
        y: 12
        width: row.width - x - 12
        height: texts.implicitHeight
        accessibleName: row.title
        accessibleDescription: "Opens the reminder's details"
        onClicked: row.openRequested(row.reminderId)
        // The context menu from the keyboard, too.
        Keys.onMenuPressed: contextMenu.popup(details, 0, details.height)
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: contextMenu.popup()
        }

        Column {
            id: texts
            width: parent.width
            spacing: 3
            Row {
                width: parent.width
                spacing: 5
                Text {
                    id: marks
                    visible: row.priorityMarks.length > 0
                    text: row.priorityMarks
                    font: AppFont.appFont(13, AppFont.Bold)
                    color: row.tint
                }
                Text {
                    width: parent.width - (marks.visible ? marks.width + 5 : 0)
                    text: row.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: AppFont.appFont(13, AppFont.Semibold).family
                    font.weight: Font.DemiBold
                    font.pixelSize: 13
                    font.strikeout: row.isCompleted
                    color: row.isCompleted ? Ink.textDim : "white"
                }
            }
            Text {
                visible: row.notesLine.length > 0
                width: parent.width
                text: row.notesLine
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: AppFont.appFont(11)
                color: Ink.textCaption
            }
            Row {
                spacing: 6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6; height: 6; radius: 3
                    color: row.tint
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: AppFont.appFont(11)
                    color: row.isOverdue ? row.overdueColor : Ink.textFaint
                }
                Repeater {
                    model: [row.repeats ? "repeat" : "", row.hasAlert ? "bell.fill" : "", row.hasLink ? "link" : ""]
                    delegate: SymbolIcon {
                        required property string modelData
                        visible: modelData.length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        width: 9; height: 9
                        name: modelData.length > 0 ? modelData : "circle"
                        color: Ink.textDim
                    }
                }
            }
        }
    }

    ObsidianMenu {
        id: contextMenu
        ObsidianMenuItem { text: "Edit…"; onTriggered: row.openRequested(row.reminderId) }
        ObsidianMenuItem {
            text: row.isCompleted ? "Mark as Not Completed" : "Mark as Completed"
            onTriggered: row.columnModel.setCompleted(row.reminderId, !row.isCompleted)
        }
        ObsidianMenuSeparator {}
        ObsidianMenuItem { text: "Delete"; destructive: true; onTriggered: row.columnModel.remove(row.reminderId) }
    }
}
