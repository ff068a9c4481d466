pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Sarvel

// The new version with its release notes as short points, and Later or Install.
CardShape {
    id: sheet
    objectName: "whatsNewSheet"
    property color accent: SquircleTokens.accentColor("focus")
    signal closeRequested()

    implicitWidth: 440
    implicitHeight: column.implicitHeight + 56
    // Many points scroll between the heading and the buttons, so the sheet stays inside the window.
    readonly property real roomForPoints: Math.max(120, (Overlay.overlay ? Overlay.overlay.height : 740) - 48 - 56
        - (caption.height + 4 + title.height + 6 + subtitle.height + 18 + (note.visible ? 8 + note.implicitHeight : 0)
           + 22 + buttonRow.height))
    color: Qt.rgba(0.09, 0.09, 0.11, 1)
    radius: 14

    UpdateViewModel { id: view; updater: AppUpdater }

    Keys.onEscapePressed: view.later()
    Keys.onReturnPressed: view.install()

    Column {
        id: column
        x: 28; y: 28
        width: sheet.width - 56
        Text {
            id: caption
            text: "Update available"
            font: AppFont.appFont(12, AppFont.Medium)
            color: Ink.textCaption
        }
        Item { width: 1; height: 4 }
        Text {
            id: title
            text: view.sheetTitle
            font: AppFont.appFont(22, AppFont.Bold)
            color: "white"
            textFormat: Text.PlainText
        }
        Item { width: 1; height: 6 }
        Text {
            id: subtitle
            width: parent.width
            text: view.sheetSubtitle
            font: AppFont.appFont(12)
            color: Ink.textCaption
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 18 }
        Flickable {
            id: pointsScroll
            objectName: "whatsNewPoints"
            width: parent.width
            height: Math.min(points.implicitHeight, sheet.roomForPoints)
            contentWidth: width
            contentHeight: points.implicitHeight
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollIndicator.vertical: ScrollIndicator { visible: pointsScroll.interactive }
            Column {
                id: points
                width: pointsScroll.width
                Repeater {
                    model: view.points
                    Column {
                        id: entry
                        required property string modelData
                        required property int index
                        width: parent.width
                        SectionDivider { visible: entry.index > 0; width: parent.width; subtle: true }
                        Text {
                            width: parent.width
                            topPadding: 11; bottomPadding: 11
                            text: entry.modelData
                            font: AppFont.appFont(14)
                            color: Ink.textBody
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }
        Item { width: 1; height: 8; visible: view.moveNote.length > 0 }
        Text {
            id: note
            visible: view.moveNote.length > 0
            width: parent.width
            text: view.moveNote
            font: AppFont.appFont(11)
            color: Ink.textCaption
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 22 }
        Item {
            id: buttonRow
            width: parent.width
            height: Math.max(later.implicitHeight, install.implicitHeight)
            QuietAction {
                id: later
                anchors.verticalCenter: parent.verticalCenter
                text: "Later"
                onClicked: view.later()
            }
            BorderGlowButton {
                id: install
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                accent: sheet.accent
                isProminent: true
                Text {
                    leftPadding: 22; rightPadding: 22; topPadding: 8; bottomPadding: 8
                    text: "Install"
                    font: AppFont.appFont(13, AppFont.Semibold)
                    color: "white"
                }
                onClicked: view.install()
            }
        }
    }
}
