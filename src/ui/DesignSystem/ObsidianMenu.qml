import QtQuick
import QtQuick.Controls
import Sarvel

// A menu on the dark surfaces; its entries are ObsidianMenuItem and ObsidianMenuSeparator.
Menu {
    id: menu
    padding: 5
    background: CardShape {
        implicitWidth: 190
        radius: 10
        borderInside: true
        color: "#1d1e27"
        borderWidth: 1
        borderColor: Ink.divider
    }
    delegate: ObsidianMenuItem {}
}
