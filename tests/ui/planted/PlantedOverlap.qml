import QtQuick
import Sarvel

// A test-only view with the fault the page walk exists for: a card whose row lays two buttons out
// from either edge, so a narrow card puts the right one over the left one (LayoutCheckTest shows
// it narrow and wide).
ObsidianCard {
    id: card
    width: 400
    height: 120

    Item {
        x: 24; y: 24
        width: card.width - 48
        height: 40
        PlainButton {
            objectName: "plantedLeft"
            width: 150; height: 36
            Accessible.name: "Mark as done"
        }
        PlainButton {
            objectName: "plantedRight"
            anchors.right: parent.right
            width: 190; height: 36
            Accessible.name: "Start 25 min focus"
        }
    }
}
