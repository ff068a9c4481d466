import QtQuick
import Sarvel

// Do Not Disturb that follows focus sessions, with the set-up row in full form.
SettingsCard {
    objectName: "focusSetupCard"
    CardTitle {
        width: parent.width
        title: "Do Not Disturb"
        subtitle: row.summary
        subtitleOpacity: 0.5
    }
    FocusSetupRow {
        id: row
        width: parent.width
        accent: SquircleTokens.accentColor("customize")
    }
    Component.onCompleted: FocusModeManager.refreshSetupState()
}
