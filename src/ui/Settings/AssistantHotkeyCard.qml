import QtQuick
import Sarvel

// The key held in any application to talk to the assistant, or none. The choices stay one pill
// while it fits the card; on a narrower card they go on as few rows as fit.
SettingsCard {
    id: card
    objectName: "assistantHotkeyCard"

    AssistantHotkeyCardModel { id: hotkey }
    FontMetrics { id: labels; font: AppFont.appFont(13, AppFont.Semibold) }

    CardTitle {
        width: parent.width
        title: "Assistant hotkey"
        subtitle: "Hold this key for a moment, in any app, to talk to Sarvel. From another app it listens for one question, answers and stops. Press it while Sarvel is thinking or talking to interrupt."
    }
    Column {
        objectName: "hotkeyPicker"
        width: parent.width
        spacing: 8
        Repeater {
            model: hotkey.rows(hotkey.names.map((name) => labels.advanceWidth(name)), card.width - 48)
            JellyRadioPicker {
                required property var modelData
                items: modelData
                selection: VoiceAssistant.holdKeyName
                label: "Assistant hotkey"
                onPicked: (value) => VoiceAssistant.holdKeyName = value
            }
        }
    }
}
