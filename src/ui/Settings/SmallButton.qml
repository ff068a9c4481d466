import QtQuick
import Sarvel

// The settings cards' compact action in the settings accent.
BorderGlowButton {
    id: button
    accent: SquircleTokens.accentColor("customize")
    opacity: enabled ? 1 : 0.5
    Text {
        leftPadding: 14; rightPadding: 14; topPadding: 7; bottomPadding: 7
        text: button.text
        font: AppFont.appFont(12, AppFont.Bold)
        color: "white"
    }
}
