import QtQuick
import Sarvel

// The sign-in and account screens for every phase short of signed in.
Rectangle {
    color: "#0b0b0f"
    Text {
        anchors.centerIn: parent
        text: "Sign in to Sarvel"
        color: "#f2f2f7"
        font: AppFont.appFont(28, AppFont.Bold)
    }
}
