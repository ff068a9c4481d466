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

    // An opaque fill under the glass, for a card that stands over other content; none by default.
    property color backing: "transparent"

    implicitWidth: glass.implicitWidth
    implicitHeight: glass.implicitHeight

    CardShape {
        anchors.fill: parent
        radius: card.cornerRadius
        color: card.backing
        visible: card.backing.a > 0
    }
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
