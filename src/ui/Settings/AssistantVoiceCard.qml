import QtQuick
import Sarvel

// The assistant's voice: the one this computer speaks with, or one of four ElevenLabs voices with
// the key they need.
SettingsCard {
    objectName: "assistantVoiceCard"
    readonly property alias viewModel: voiceCard

    AssistantVoiceCardModel { id: voiceCard }

    CardTitle {
        width: parent.width
        title: "Assistant voice"
        subtitle: voiceCard.subtitle
    }
    PickerRowsView {
        objectName: "voicePicker"
        width: parent.width
        items: ElevenLabsVoice.labels
        selection: ElevenLabsVoice.selectedName
        label: "Assistant voice"
        onPicked: (value) => ElevenLabsVoice.select(value)
    }
    Item {
        objectName: "voiceKeySaved"
        visible: voiceCard.keyRow === AssistantVoiceCardModel.Saved
        width: parent.width
        height: removeKey.implicitHeight
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            SymbolIcon { anchors.verticalCenter: parent.verticalCenter; width: 12; height: 12; name: "key.fill"; pointSize: 11; color: Ink.textFaint; Accessible.ignored: true }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "ElevenLabs API key saved in your keyring"
                font: AppFont.appFont(12)
                color: Ink.textLabel
            }
        }
        QuietAction { id: removeKey; anchors.right: parent.right; text: "Remove"; onClicked: voiceCard.remove() }
    }
    Row {
        objectName: "voiceKeyEntry"
        visible: voiceCard.keyRow === AssistantVoiceCardModel.Entry
        width: parent.width
        spacing: 8
        KeyField {
            id: keyField
            width: parent.width - saveKey.width - 8
            placeholderText: "Paste your ElevenLabs API key"
            text: voiceCard.keyInput
            onTextEdited: voiceCard.keyInput = text
            onAccepted: voiceCard.save()
            Connections {
                target: voiceCard
                function onChanged() { if (keyField.text !== voiceCard.keyInput) keyField.text = voiceCard.keyInput }
            }
        }
        QuietAction {
            id: saveKey
            anchors.verticalCenter: parent.verticalCenter
            text: voiceCard.saveTitle
            enabled: voiceCard.canSave
            opacity: enabled ? 1 : 0.5
            onClicked: voiceCard.save()
        }
    }
    Text {
        visible: voiceCard.message.length > 0
        width: parent.width
        text: voiceCard.message
        font: AppFont.appFont(11)
        color: SquircleTokens.textGold
        wrapMode: Text.WordWrap
    }
}
