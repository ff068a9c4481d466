import QtQuick
import QtQuick.Window
import Sarvel

// The main window "main": frameless and dark, with our own drag strip and window buttons.
Window {
    id: window
    objectName: "main"
    width: 1140
    height: 740
    // The admin console sets no minimum of its own.
    minimumWidth: adminConsoleShown ? 0 : 1140
    minimumHeight: adminConsoleShown ? 0 : 740
    readonly property bool adminConsoleShown: AuthGateModel.screen === "main" && windowRules.isAdminMode
    color: "#0b0b0f"
    flags: Qt.Window | Qt.FramelessWindowHint
    title: "Sarvel"

    MainShellModel { id: windowRules }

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
}
