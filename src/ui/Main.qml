import QtQuick
import QtQuick.Window
import Sarvel

// The main window "main": frameless and dark, with our own drag strip and window buttons.
Window {
    id: window
    objectName: "main"
    width: 1100
    height: 720
    color: "#0b0b0f"
    flags: Qt.Window | Qt.FramelessWindowHint
    title: "Sarvel"

    IntroHost {
        anchors.fill: parent
        DisplayScaleRoot {
            anchors.fill: parent
            AuthGate {
                anchors.fill: parent
            }
        }
    }

    // The session moments, and above them the commitment gate.
    SessionMomentsOverlay {
        anchors.fill: parent
    }
    CommitmentGateOverlay {
        anchors.fill: parent
    }

    WindowChrome {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        window: window
    }

    Instantiator {
        model: AppCommands.commands
        delegate: Shortcut {
            required property var modelData
            sequence: modelData.shortcut
            context: Qt.ApplicationShortcut
            onActivated: AppCommands.trigger(modelData.id)
        }
    }
}
