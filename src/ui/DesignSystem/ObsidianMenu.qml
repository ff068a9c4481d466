import QtQuick
import QtQuick.Controls
import Sarvel

// A menu on the dark surfaces; its entries are ObsidianMenuItem and ObsidianMenuSeparator.
Menu {
    id: menu
    padding: 5
    background: Rectangle {
        implicitWidth: 190
        radius: 10
        color: "#1d1e27"
        border.width: 1
        border.color: Ink.divider
    }
    delegate: ObsidianMenuItem {}
}
