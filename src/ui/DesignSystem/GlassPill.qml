import QtQuick
import Sarvel

// A small raised plate of glass placed behind a selected item.
Item {
    id: pill
    property real cornerRadius: SquircleTokens.radiusSmall

    SoftShadow {
        x: -margin; y: -margin
        width: pill.width + 2 * margin
        height: pill.height + 2 * margin
        margin: 20
        cornerRadius: pill.cornerRadius
        layers: [ { opacity: 0.1, blur: 1, y: 1 }, { opacity: 0.28, blur: 7, y: 6 } ]
    }
    CardShape {
        objectName: "glassPillPlate"
        anchors.fill: parent
        radius: pill.cornerRadius
        color: Ink.white(0.17)
        bottomColor: Ink.white(0.07)
    }
    GlassRimLight {
        anchors.fill: parent
        cornerRadius: pill.cornerRadius
    }
}
