import QtQuick
import QtQuick.Window
import Sarvel

// The glow's panel across the top of the main screen: clicks go through to what lies beneath.
Window {
    id: panel
    objectName: "checkInAurora"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowTransparentForInput
           | Qt.WindowDoesNotAcceptFocus
    color: "transparent"
    // Read once per presentation.
    property bool reduceMotion: false

    CheckInAuroraView {
        anchors.fill: parent
        open: CheckInWindowManager.isOpen
        reduceMotion: panel.reduceMotion
        shown: panel.visible
    }
}
