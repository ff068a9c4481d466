import QtQuick
import QtQuick.Window
import Sarvel

// The window-style panel that drops down from the tray item.
Window {
    id: panelWindow
    objectName: "trayPanel"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"
    width: panel.implicitWidth
    height: panel.implicitHeight
    onActiveChanged: if (!active) panelWindow.hide()

    MenuBarTimerPanel {
        id: panel
        anchors.fill: parent
    }
}
