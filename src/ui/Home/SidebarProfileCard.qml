import QtQuick
import Sarvel

// The profile card at the foot of the expanded sidebar, drawn by the "profile" web page.
Item {
    id: card
    objectName: "profileCard"
    ProfileCardModel {
        id: profile
        avatarUrl: WebImages.profileAvatar()
        settingsIcon: WebImages.symbolLogo("gearshape.fill")
    }
    readonly property alias model: profile

    Accessible.role: Accessible.Button
    Accessible.name: profile.accessibilityLabel
    // Pressed by a screen reader, the card opens the settings, as its gear does.
    Accessible.onPressAction: profile.openSettings()

    ReactBitsWebView {
        objectName: "profileWeb"
        anchors.fill: parent
        page: "profile"
        takesInput: true
        props: profile.props
        pointerMode: "off"
        onMessage: (text) => profile.handle(text)
    }
}
