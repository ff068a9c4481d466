import QtQuick
import QtQuick.Controls
import Sarvel

// A single-line field on the dark surfaces: white text on a faint rounded plate.
TextField {
    id: field
    font: AppFont.appFont(13)
    color: "white"
    placeholderTextColor: Qt.rgba(1, 1, 1, 0.35)
    selectionColor: Qt.rgba(1, 1, 1, 0.25)
    selectedTextColor: "white"
    padding: 8
    background: Rectangle {
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.05)
        border.width: 1
        border.color: field.activeFocus ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(1, 1, 1, 0.08)
    }
}
