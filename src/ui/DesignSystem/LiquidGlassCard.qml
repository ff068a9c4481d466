import QtQuick
import Sarvel

// Base scrim over amber-tinted glass.
AdaptiveGlass {
    id: card
    property real cornerRadius: SquircleTokens.radiusLarge
    radius: cornerRadius
    tint: SquircleTokens.withOpacity(SquircleTokens.amberDashboard, 0.06)
    underlay: CardShape {
        anchors.fill: parent
        radius: card.cornerRadius
        color: SquircleTokens.glassScrimBase
    }
}
