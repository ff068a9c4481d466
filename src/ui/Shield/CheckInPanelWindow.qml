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
    // The desktop blends see-through windows; where it does not, the window takes the card's shape.
    property bool blended: true
    // The room round the panel where the open card's shadow falls: beside it and below it.
    property real shadowSide: 0
    property real shadowBelow: 0

    function install(initialProgress) { prompt.start(initialProgress) }

    // The check-in in the application's layers: over the main window's panels and sheets,
    // beneath the session's moments and the commitment gate.
    KeyLayer {
        id: keys
        layer: SessionGuards.CheckIn
        open: CheckInWindowManager.isOpen
        scope: prompt
    }

    CheckInPromptView {
        id: prompt
        x: panel.shadowSide
        width: panel.width - 2 * panel.shadowSide
        height: panel.height - panel.shadowBelow
        takesKeys: keys.takesKeys
        open: CheckInWindowManager.isOpen
        notchWidth: panel.notchWidth
        notchHeight: panel.notchHeight
        shapesWindow: !panel.blended
        onSubmitted: (progress) => CheckInWindowManager.submit(progress)
    }
}
