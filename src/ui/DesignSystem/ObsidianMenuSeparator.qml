import QtQuick
import QtQuick.Controls
import Sarvel

// A divider between entries of an ObsidianMenu.
MenuSeparator {
    topPadding: 4
    bottomPadding: 4
    contentItem: Rectangle {
        implicitWidth: 170
        implicitHeight: 1
        color: Ink.fillHover
    }
    background: null
}
