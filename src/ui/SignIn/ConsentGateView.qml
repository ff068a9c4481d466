import QtQuick
import Sarvel

// The date-of-birth and agreement gate.
Rectangle {
    color: "#0b0b0f"
    Text {
        anchors.centerIn: parent
        text: "Confirm your date of birth"
        color: "#f2f2f7"
        font: AppFont.appFont(28, AppFont.Bold)
    }
}
