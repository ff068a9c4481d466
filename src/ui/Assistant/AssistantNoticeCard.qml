import QtQuick
import Sarvel

// A short message with one action (none when it has no title), on the raised card.
Item {
    id: notice
    property string text
    property string actionTitle
    signal triggered()

    implicitHeight: column.implicitHeight + 48
    height: visible ? implicitHeight : 0

    LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 22 }
    Column {
        id: column
        x: 24
        y: 24
        width: notice.width - 48
        spacing: 10
        Text {
            objectName: "noticeText"
            width: parent.width
            text: notice.text
            textFormat: Text.PlainText
            font: AppFont.appFont(13, AppFont.Regular)
            color: Ink.textLabel
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        QuietAction {
            objectName: "noticeAction"
            visible: notice.actionTitle.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            text: notice.actionTitle
            onClicked: notice.triggered()
        }
    }
}
