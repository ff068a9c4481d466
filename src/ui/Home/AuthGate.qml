import QtQuick
import Sarvel

// The root of the main window: the loader, the sign-in screen, the consent gate or the main
// content, as the gate model chooses. Each window is a new gate: it opens on the loader until
// the signed-in account has been activated for it.
Item {
    id: gate
    readonly property string screen: AuthGateModel.screen

    Component.onCompleted: AuthGateModel.gateOpened()

    // The padlock is small and built with the window, so the first frame already shows it.
    Loader {
        anchors.fill: parent
        active: gate.screen === "loader"
        sourceComponent: Rectangle {
            objectName: "gateLoader"
            color: "#08080B"
            implicitWidth: 1140
            implicitHeight: 740
            LogoTraceLoader {
                anchors.centerIn: parent
                loading: true
                size: 44
                strokeWidth: 7
                loopDurationSeconds: 1.4
                fillFadeSeconds: 0.35
                ariaLabel: "Opening Sarvel"
            }
        }
    }

    // The other screens are large trees (the sign-in screen and the main content start the web
    // engine): they are named by file, so the window compiles none of them, and loaded
    // asynchronously, so the window's first frame (under the launch reveal) does not wait for them.
    Loader {
        objectName: "gateScreen"
        anchors.fill: parent
        asynchronous: true
        active: source.toString().length > 0
        source: gate.screen === "signIn" ? "AuthGateSignIn.qml"
              : gate.screen === "consent" ? "AuthGateConsent.qml"
              : gate.screen === "main" ? "AuthGateMain.qml"
              : ""
    }
}
