import QtQuick
import QtQuick.Window
import Sarvel

// The prompt's panel, hung from the top centre of the main screen. It takes the keys (slider,
// Return) while the rest of the application stays where it is.
Window {
    id: panel
    objectName: "checkInPanel"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"
    property real notchWidth: 180
    property real notchHeight: 24

    function install(initialProgress) { prompt.start(initialProgress) }

    CheckInPromptView {
        id: prompt
        anchors.fill: parent
        open: CheckInWindowManager.isOpen
        notchWidth: panel.notchWidth
        notchHeight: panel.notchHeight
        onSubmitted: (progress) => CheckInWindowManager.submit(progress)
    }
}
