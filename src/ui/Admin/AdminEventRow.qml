import QtQuick
import Sarvel

// One entry of the event log on one line: the kind, the account, in the full form the detail,
// and the time. `event` is {kindLabel, tone, email, detail, time} as the view model writes it.
Item {
    id: row
    property var event: ({})
    // The short form: a narrower kind column and a relative time; never the detail.
    property bool compact: false

    readonly property color toneColor: AdminTheme.toneColor(event.tone)
    readonly property bool showsDetail: !compact && (event.detail || "").length > 0

    implicitWidth: 400
    implicitHeight: Math.max(kind.implicitHeight, email.implicitHeight, time.implicitHeight) + 14

    Text {
        id: kind
        anchors.verticalCenter: parent.verticalCenter
        width: row.compact ? 92 : 110
        text: row.event.kindLabel || ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: AppFont.appFont(10, AppFont.Bold)
        color: row.toneColor
    }
    Text {
        id: email
        anchors.verticalCenter: parent.verticalCenter
        x: kind.width + 10
        width: Math.max(0, Math.min(implicitWidth,
            row.width - x - (row.showsDetail ? detail.implicitWidth + 10 : 0) - 8 - time.implicitWidth))
        text: row.event.email || ""
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        maximumLineCount: 1
        font: AppFont.appFont(12, AppFont.Regular)
        color: AdminTheme.text
    }
    Text {
        id: detail
        visible: row.showsDetail
        anchors.verticalCenter: parent.verticalCenter
        x: email.x + email.width + 10
        width: Math.max(0, Math.min(implicitWidth, row.width - x - 8 - time.implicitWidth))
        text: row.event.detail || ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: AppFont.appFont(11, AppFont.Regular)
        color: AdminTheme.muted
    }
    Text {
        id: time
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        text: row.event.time || ""
        textFormat: Text.PlainText
        font: AppFont.appFont(11, AppFont.Regular)
        color: AdminTheme.muted
    }
}
