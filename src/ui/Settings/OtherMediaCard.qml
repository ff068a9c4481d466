import QtQuick
import Sarvel

// Lowering other media while the assistant talks, and where each running browser stands.
SettingsCard {
    objectName: "otherMediaCard"
    readonly property alias viewModel: media

    OtherMediaCardModel { id: media }
    // The running browsers are looked at again each time the card comes on screen.
    onVisibleChanged: if (visible) media.refresh()

    CardTitle {
        width: parent.width
        title: "Other media"
        subtitle: "Spotify, other music players and browser tabs on YouTube, YouTube Music, Spotify and SoundCloud get quieter while Sarvel talks, then come back. Browser tabs also show in the sidebar as what's playing."
    }
    GlassSwitch {
        text: "Lower other media while Sarvel talks"
        tint: SquircleTokens.accentColor("customize")
        checked: VoiceAssistant.lowersOtherMedia
        onToggled: VoiceAssistant.lowersOtherMedia = !VoiceAssistant.lowersOtherMedia
    }
    Text {
        visible: !media.hasBrowsers
        text: "Open a browser to set it up."
        font: AppFont.appFont(11)
        color: Ink.textCaption
    }
    Column {
        objectName: "browserLines"
        visible: media.hasBrowsers
        width: parent.width
        spacing: 4
        Repeater {
            model: media
            Text {
                required property string status
                width: parent.width
                text: status
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: AppFont.appFont(11)
                color: Ink.textSecondary
            }
        }
    }
    QuietAction {
        visible: media.hasBrowsers
        objectName: "allowBrowsers"
        text: "Allow browsers"
        onClicked: {
            media.allowBrowsers()
            browserSetup.open()
        }
    }
    Text {
        visible: media.hasBrowsers
        width: parent.width
        text: media.browserNote
        font: AppFont.appFont(11)
        color: Ink.textCaption
        wrapMode: Text.WordWrap
    }
    BrowserSetupSheet { id: browserSetup }
}
