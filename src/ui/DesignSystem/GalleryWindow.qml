import QtQuick
import QtQuick.Window
import Sarvel

// A window around the design-system gallery, for debug builds to open on request.
Window {
    width: 1600
    height: 1000
    color: SquircleTokens.obsidianBase
    title: "Sarvel design system"
    Gallery { anchors.fill: parent }
}
