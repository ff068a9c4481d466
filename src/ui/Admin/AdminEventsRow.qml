import QtQuick
import Sarvel

// One line of the event log in its full form: the kind in its colour, the account, the detail
// and the date. Everything it shows comes from the events model's row.
Item {
    id: row
    property string kindLabel
    property int tone: AdminTone.Dim
    property string email
    property string detail
    property string dateText

    implicitHeight: Math.max(emailText.implicitHeight, dateLabel.implicitHeight) + 14

    readonly property color kindColor: AdminTheme.toneColor(tone)
    // What the account and the detail share between the kind column and the date.
    readonly property real middle: Math.max(0, dateLabel.x - 8 - emailText.x)

    Text {
        id: kindText
        anchors.verticalCenter: parent.verticalCenter
        width: 110
        text: row.kindLabel
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: AppFont.appFont(10, AppFont.Bold)
        color: row.kindColor
    }
    Text {
        id: emailText
        objectName: "eventEmail"
        anchors.verticalCenter: parent.verticalCenter
        x: 120
        width: Math.min(implicitWidth, row.middle)
        text: row.email
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        font: AppFont.appFont(12, AppFont.Regular)
        color: AdminTheme.text
    }
    Text {
        id: detailText
        anchors.verticalCenter: parent.verticalCenter
        x: emailText.x + emailText.width + 10
        width: Math.max(0, Math.min(implicitWidth, row.middle - emailText.width - 10))
        visible: row.detail.length > 0 && width > 16
        text: row.detail
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: AppFont.appFont(11, AppFont.Regular)
        color: AdminTheme.muted
    }
    Text {
        id: dateLabel
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        text: row.dateText
        textFormat: Text.PlainText
        font: AppFont.appFont(11, AppFont.Regular)
        color: AdminTheme.muted
    }
}
