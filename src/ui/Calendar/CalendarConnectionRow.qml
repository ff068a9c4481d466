import QtQuick
import Sarvel

// One connection: its symbol, name and status line, and one button.
Item {
    id: row
    property string icon
    property string title
    property string detail
    property bool isConnected: false
    property string buttonTitle
    property color accent: SquircleTokens.accentColor("calendar")
    signal pressed()

    implicitHeight: Math.max(labels.implicitHeight, button.implicitHeight)

    SymbolIcon {
        id: symbol
        width: 20; height: 14
        anchors.verticalCenter: parent.verticalCenter
        name: row.icon; pointSize: 14
        color: row.isConnected ? row.accent : Qt.rgba(1, 1, 1, 0.55)
    }
    Column {
        id: labels
        anchors.left: symbol.right
        anchors.leftMargin: 12
        anchors.right: button.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: row.title
            elide: Text.ElideRight
            font: AppFont.appFont(13, AppFont.Semibold)
            color: "white"
        }
        Text {
            width: parent.width
            text: row.detail
            wrapMode: Text.WordWrap
            font: AppFont.appFont(11, AppFont.Regular)
            color: row.isConnected ? row.accent : Qt.rgba(1, 1, 1, 0.55)
        }
    }
    BorderGlowButton {
        id: button
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        accent: row.accent
        isProminent: !row.isConnected
        accessibleName: row.buttonTitle + ", " + row.title
        onClicked: row.pressed()
        Text {
            leftPadding: 14; rightPadding: 14; topPadding: 7; bottomPadding: 7
            text: row.buttonTitle
            font: AppFont.appFont(12, AppFont.Bold)
            color: "white"
        }
    }
}
