import QtQuick
import Sarvel

// One alert as a clickable line: the level's dot, the title over its detail, and the page where
// it is dealt with. `alert` is {tone, title, detail, page}; a click anywhere emits `open`.
PlainButton {
    id: row
    property var alert: ({})
    signal open()

    implicitWidth: 300
    implicitHeight: content.implicitHeight + 18
    accessibleName: (alert.title || "") + ". " + (alert.detail || "")
    focusRadius: 6
    onClicked: open()

    Item {
        id: content
        width: row.width
        y: 9
        implicitHeight: Math.max(texts.implicitHeight, pageLink.implicitHeight + 2)
        Rectangle {
            objectName: "alertDot:" + (row.alert.title || "")
            y: 5
            width: 8; height: 8; radius: 4
            color: AdminTheme.toneColor(row.alert.tone)
            Accessible.ignored: true
        }
        Column {
            id: texts
            x: 18
            width: Math.max(0, row.width - x - 8 - pageLink.implicitWidth)
            spacing: 2
            Text {
                width: parent.width
                text: row.alert.title || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFont.appFont(13, AppFont.Semibold)
                color: "white"
            }
            Text {
                width: parent.width
                text: row.alert.detail || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFont.appFont(11, AppFont.Regular)
                color: AdminTheme.muted
            }
        }
        Text {
            id: pageLink
            anchors.right: parent.right
            y: 2
            text: row.alert.page || ""
            textFormat: Text.PlainText
            font: AppFont.appFont(11, AppFont.Semibold)
            color: AdminTheme.amber
        }
    }
}
