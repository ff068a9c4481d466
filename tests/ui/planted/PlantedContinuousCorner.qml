import QtQuick
import Sarvel

// The same card in the card shape, with continuous corners: the corner check passes it.
Item {
    width: 120
    height: 80
    CardShape {
        anchors.fill: parent
        radius: 16
        color: "teal"
    }
}
