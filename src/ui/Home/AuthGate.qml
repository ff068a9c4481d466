import QtQuick
import Sarvel

// The root of the main window: the loader, the sign-in screen, the consent gate or the main
// content, as the gate model chooses. Each window is a new gate: it opens on the loader until
// the signed-in account has been activated for it.
Item {
    id: gate
    objectName: "authGate"
    readonly property int screen: AuthGateModel.screen
    // The screen the model chose has been built and has shown itself whole (its web components
    // loaded and its fade-in over). Until then the padlock stays, so the window is never blank.
    readonly property bool screenShown: screenHost.status === Loader.Ready && screenHost.item !== null
                                        // A loader's item is a plain object to the linter; the view it loads has this.
                                        && screenHost.item.isShown === true // qmllint disable type
    onScreenShownChanged: if (screenShown) gate.shown()
    // The screen the model chose is on show and takes input.
    signal shown()

    Component.onCompleted: AuthGateModel.gateOpened()

    // The padlock is small and built with the window, so the first frame already shows it. The
    // screen that replaces it fades in over it.
    Loader {
        anchors.fill: parent
        active: gate.screen === AuthGateModel.Loader || !gate.screenShown
        sourceComponent: Rectangle {
            objectName: "gateLoader"
            color: "#08080B"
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
    // asynchronously, so the window's first frame does not wait for them.
    Loader {
        id: screenHost
        objectName: "gateScreen"
        anchors.fill: parent
        asynchronous: true
        // Under the padlock the screen is unseen: it takes no click or key until it has shown.
        enabled: gate.screenShown
        // Read from the screen, not from `source`: `active` bound to the loader's own source loops.
        active: gate.screen !== AuthGateModel.Loader
        source: gate.screen === AuthGateModel.SignIn ? "AuthGateSignIn.qml"
              : gate.screen === AuthGateModel.Consent ? "AuthGateConsent.qml"
              : gate.screen === AuthGateModel.Main ? "AuthGateMain.qml"
              : ""
    }
}
