import QtQuick
import Sarvel

// A capsule at the foot of the main content while the student's changes could not be saved and
// the notice has not been closed. The sentence comes from the notice.
Item {
    id: banner
    objectName: "saveNoticeBanner"
    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 18
    // Shown from the moment the notice is, fading in; kept while it fades out.
    visible: SaveNotice.isShown || opacity > 0
    opacity: SaveNotice.isShown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: Motion.duration(200) } }

    Accessible.role: Accessible.AlertMessage
    Accessible.name: SaveNotice.text

    CardShape {
        anchors.fill: parent
        radius: height / 2
        borderInside: true
        color: Qt.rgba(0.22, 0.08, 0.08, 0.9)
        borderColor: Ink.edge
        borderWidth: 1
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 12
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "exclamationmark.triangle.fill"
            pointSize: 14
            color: "#ffb340"
            Accessible.ignored: true
        }
        Text {
            objectName: "saveNoticeText"
            anchors.verticalCenter: parent.verticalCenter
            text: SaveNotice.text
            font: AppFont.appFont(12, AppFont.Semibold)
            color: "white"
            textFormat: Text.PlainText
        }
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "xmark"
            pointSize: 10
            color: Ink.textTertiary
            Accessible.role: Accessible.Button
            Accessible.name: "Dismiss save notice"
            Accessible.onPressAction: SaveNotice.dismiss()
            TapHandler { onTapped: SaveNotice.dismiss() }
        }
    }
}
