import QtQuick
import Sarvel

// The adaptive-time switch with its explanation.
Item {
    id: toggle
    implicitWidth: 320
    implicitHeight: Math.max(texts.implicitHeight, glass.implicitHeight)

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: glass.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            text: "Adaptive time"
            font: AppFont.appFont(13, AppFont.Semibold)
            color: "white"
        }
        Text {
            width: parent.width
            text: "Start with this length. At each check-in, the time left adjusts to how far into your goal you are."
            font: AppFont.appFont(11)
            color: Ink.textCaption
            wrapMode: Text.WordWrap
        }
    }
    GlassSwitch {
        id: glass
        objectName: "adaptiveTimeSwitch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: MeboAppStateManager.isAdaptiveTimeOn
        Accessible.name: "Adaptive time"
        onToggled: MeboAppStateManager.isAdaptiveTimeOn = !MeboAppStateManager.isAdaptiveTimeOn
    }
}
