import QtQuick
import Sarvel

// Lowering other media while the assistant talks.
SettingsCard {
    objectName: "otherMediaCard"
    CardTitle {
        width: parent.width
        title: "Other media"
        subtitle: "Spotify, Music and browser tabs on YouTube, YouTube Music, Spotify and SoundCloud get quieter while Sarvel talks, then come back. Browser tabs also show in the sidebar as what's playing."
    }
    GlassSwitch {
        text: "Lower other media while Sarvel talks"
        tint: SquircleTokens.accentColor("customize")
        checked: VoiceAssistant.lowersOtherMedia
        onToggled: VoiceAssistant.lowersOtherMedia = !VoiceAssistant.lowersOtherMedia
    }
    Text {
        width: parent.width
        text: "Browsers share playing tabs with the desktop's media controls; nothing needs switching on."
        font: AppFont.appFont(11)
        color: Qt.rgba(1, 1, 1, 0.55)
        wrapMode: Text.WordWrap
    }
}
