import QtQuick
import Sarvel

// The gate's sign-in screen, with the human check over its bottom edge.
Item {
    objectName: "gateSignIn"
    RevealWhenLoaded {
        anchors.fill: parent
        LoginView { anchors.fill: parent }
    }
    TurnstileOverlay {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
