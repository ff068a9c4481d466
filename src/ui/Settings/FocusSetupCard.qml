import QtQuick
import Sarvel

// Do Not Disturb that follows focus sessions, with the set-up row in full form.
SettingsCard {
    objectName: "focusSetupCard"
    CardTitle {
        width: parent.width
        title: "Do Not Disturb"
        subtitle: "Turns on Do Not Disturb when a focus session starts and off when it ends."
        subtitleOpacity: 0.5
    }
    FocusSetupRow {
        width: parent.width
        accent: SquircleTokens.accentColor("customize")
    }
    Component.onCompleted: FocusModeManager.refreshSetupState()
}
