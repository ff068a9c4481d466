import QtQuick
import QtQuick.Controls

// A divider between entries of an ObsidianMenu.
MenuSeparator {
    topPadding: 4
    bottomPadding: 4
    contentItem: Rectangle {
        implicitWidth: 170
        implicitHeight: 1
        color: Qt.rgba(1, 1, 1, 0.1)
    }
    background: null
}
