import QtQuick
import Sarvel

// A plain text button without chrome ("Send a new code", "Forgot password?").
Text {
    id: action
    property real restingOpacity: 0.6
    property int weight: AppFont.Semibold
    signal clicked()
    textFormat: Text.PlainText
    font: AppFont.appFont(12, weight)
    color: Ink.white(restingOpacity)
    opacity: enabled ? 1 : 0.45
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()
    MouseArea {
        anchors.fill: parent
        anchors.margins: -4
        enabled: action.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: action.clicked()
    }
}
