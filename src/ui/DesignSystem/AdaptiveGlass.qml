import QtQuick
import Sarvel

// A glass surface in the card shape (continuous-curvature corners). No system glass material
// exists here, so this is the fallback: a translucent fill standing in for the thin material, the
// tint, the content and a white hairline on the outline.
Item {
    id: glass
    property color tint: "transparent"
    property real radius: SquircleTokens.radiusMedium
    // Layers drawn between the tint and the content (the cards' scrims).
    property alias underlay: underlayHolder.data
    default property alias content: contentHolder.data
    readonly property Item contentItem: contentHolder.children.length > 0 ? contentHolder.children[0] : null

    implicitWidth: contentItem ? contentItem.implicitWidth : 0
    implicitHeight: contentItem ? contentItem.implicitHeight : 0

    CardShape {
        anchors.fill: parent
        radius: glass.radius
        color: Qt.rgba(0.16, 0.16, 0.19, 0.55)
    }
    CardShape {
        anchors.fill: parent
        radius: glass.radius
        color: glass.tint
    }
    Item { id: underlayHolder; anchors.fill: parent }
    Item {
        id: contentHolder
        anchors.fill: parent
    }
    // The hairline is centred on the outline.
    CardShape {
        anchors.fill: parent
        radius: glass.radius
        borderWidth: 1
        borderColor: Ink.edge
    }
}
