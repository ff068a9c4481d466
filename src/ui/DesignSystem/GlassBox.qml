import QtQuick
import Sarvel

// Raised scrim and an accent wash over untinted glass.
AdaptiveGlass {
    id: box
    property color accent: SquircleTokens.accentColor(MeboAppStateManager.selectedTab)
    property real cornerRadius: SquircleTokens.radiusMedium
    property real tintOpacity: 0.1
    radius: cornerRadius
    underlay: [
        CardShape {
            anchors.fill: parent
            radius: box.cornerRadius
            color: SquircleTokens.glassScrimRaised
        },
        CardShape {
            anchors.fill: parent
            radius: box.cornerRadius
            color: SquircleTokens.withOpacity(box.accent, box.tintOpacity)
        }
    ]
}
