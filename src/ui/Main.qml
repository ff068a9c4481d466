import QtQuick
import QtQuick.Window
import Sarvel

// The main window "main": frameless and dark, with our own drag strip and window buttons.
Window {
    id: window
    objectName: "main"
    width: 1140
    height: 740
    // Every screen is laid out for at least this size, the admin console's sidebar, top bar and
    // panels included.
    minimumWidth: 1140
    minimumHeight: 740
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

    WindowChrome {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        window: window
    }

    AppShortcuts {}

    // The question before a quit that would lose changes, over every screen, signed in or not.
    // Loaded when first asked: the window's first frame needs none of the controls it is made of.
    Loader {
        id: unsavedQuit
        active: false
        source: "Home/UnsavedQuitDialog.qml"
        Component.onCompleted: if (SaveNotice.isAskingBeforeQuit) active = true
        Connections {
            target: SaveNotice
            function onAskingChanged() { if (SaveNotice.isAskingBeforeQuit) unsavedQuit.active = true }
        }
    }
}
