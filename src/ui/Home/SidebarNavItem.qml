import QtQuick
import Sarvel

// One row of the expanded sidebar: symbol, title and, on the focus row while a session runs,
// the time left. The selected row sits on the glass pill.
Item {
    id: row
    property string title
    property string icon
    property bool isSelected: false
    property color accent: "white"
    property string liveText
    signal activated()

    implicitHeight: 18 + 16
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: activated()

    Row {
        id: content
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 14; rightMargin: 14 }
        spacing: 12
        SymbolIcon {
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            name: row.icon
            pointSize: 13
            color: row.isSelected ? "white" : Ink.textSoft
        }
        Text {
            objectName: "sidebarRowTitle"
            anchors.verticalCenter: parent.verticalCenter
            // Up to the live time, with the 4-point spacer between them.
            width: content.width - 18 - 12 - (live.visible ? live.width + 4 : 0)
            text: row.title
            textFormat: Text.PlainText
            // Beside the time left, "Focus Session" in the 13-point face is a few points wider
            // than the 236-point column leaves it: the title steps down a size rather than being
            // cut. Every other row keeps the full size.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10
            elide: Text.ElideRight
            maximumLineCount: 1
            color: row.isSelected ? "white" : Ink.textStrong
            font: AppFont.appFont(13, AppFont.Semibold)
        }
    }
    Row {
        id: live
        visible: row.liveText.length > 0
        anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
        spacing: 5
        Accessible.role: Accessible.StaticText
        Accessible.name: "Session running, " + row.liveText + " left"
        Rectangle {
            width: 6; height: 6; radius: 3
            anchors.verticalCenter: parent.verticalCenter
            color: row.accent
        }
        Text {
            objectName: "sidebarLiveText"
            text: row.liveText
            textFormat: Text.PlainText
            color: Ink.textSoft
            font: AppFont.monospacedDigit(11, AppFont.Medium)
        }
    }
    TapHandler { onTapped: row.activated() }
}
