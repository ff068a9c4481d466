import QtQuick
import Sarvel

// Raised scrim over white-tinted glass, with the pointer glow of a bento section as its topmost
// layer. The inner and luxury cards differ only in the tint.
Item {
    id: card
    property real cornerRadius: SquircleTokens.radiusLarge
    property real tintOpacity: 0.05
    readonly property bool isMagicBentoCard: true
    default property alias content: glass.content
    readonly property Item contentItem: glass.contentItem

    implicitWidth: glass.implicitWidth
    implicitHeight: glass.implicitHeight

    AdaptiveGlass {
        id: glass
        anchors.fill: parent
        radius: card.cornerRadius
        tint: Ink.white(card.tintOpacity)
        underlay: CardShape {
            anchors.fill: parent
            radius: card.cornerRadius
            color: SquircleTokens.glassScrimRaised
        }
    }
    MagicBentoGlowBand {
        anchors.fill: parent
        cornerRadius: card.cornerRadius
    }
}
