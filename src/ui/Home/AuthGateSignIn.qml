import QtQuick
import Sarvel

// The gate's sign-in screen, with the human check over its bottom edge.
Item {
    objectName: "gateSignIn"
    // Shown whole: its pages have loaded and its fade-in is over.
    readonly property bool isShown: reveal.opacity >= 1
    RevealWhenLoaded {
        id: reveal
        anchors.fill: parent
        LoginView { anchors.fill: parent }
    }
    TurnstileOverlay {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
