import QtQuick
import Sarvel

// The key held in any application to talk to the assistant, or none.
SettingsCard {
    objectName: "assistantHotkeyCard"
    CardTitle {
        width: parent.width
        title: "Assistant hotkey"
        subtitle: "Hold this key for a moment, in any app, to talk to Sarvel. From another app it listens for one question, answers and stops. Press it while Sarvel is thinking or talking to interrupt."
    }
    PickerRowsView {
        objectName: "hotkeyPicker"
        width: parent.width
        items: VoiceAssistant.holdKeyNames()
        selection: VoiceAssistant.holdKeyName
        label: "Assistant hotkey"
        onPicked: (value) => VoiceAssistant.holdKeyName = value
    }
}
