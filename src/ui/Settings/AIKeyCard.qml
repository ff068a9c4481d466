import QtQuick
import Sarvel

// Intelligent Rephrase: the switch, the age question the AI features need, and the personal key.
SettingsCard {
    id: card
    objectName: "aiKeyCard"
    spacing: 14
    readonly property alias viewModel: ai
    readonly property color accent: SquircleTokens.accentColor("customize")

    AIKeyCardModel { id: ai }

    Item {
        width: parent.width
        height: Math.max(header.implicitHeight, toggle.implicitHeight)
        CardTitle {
            id: header
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - toggle.width - 12
            title: "Intelligent Rephrase"
            subtitle: ai.subtitle
            subtitleOpacity: 0.5
        }
        GlassSwitch {
            id: toggle
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checked: AITaskFormatter.isEnabled
            Accessible.name: "Intelligent Rephrase"
            onToggled: AITaskFormatter.isEnabled = !AITaskFormatter.isEnabled
        }
    }

    // The age question
    Column {
        visible: ai.body === AIKeyCardModel.AgeQuestion
        width: parent.width
        spacing: 10
        Text {
            text: "Enter your date of birth to use AI features."
            font: AppFont.appFont(12)
            color: Ink.textLabel
        }
        Item {
            width: parent.width
            height: Math.max(birth.implicitHeight, saveBirth.implicitHeight)
            BirthMonthYearPicker {
                id: birth
                anchors.verticalCenter: parent.verticalCenter
                month: ai.birthMonth
                year: ai.birthYear
                onPicked: (month, year) => { ai.birthMonth = month; ai.birthYear = year }
            }
            SmallButton {
                id: saveBirth
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Save"
                isProminent: true
                enabled: ai.canSaveBirth
                onClicked: ai.saveBirth()
            }
        }
    }

    // Under 18
    Column {
        visible: ai.body === AIKeyCardModel.Restricted
        width: parent.width
        spacing: 10
        Text {
            width: parent.width
            text: "AI features are for people 18 and older, because Claude's and Gemini's terms require it. Everything else in Sarvel works without them."
            font: AppFont.appFont(11)
            color: Ink.textTertiary
            wrapMode: Text.WordWrap
        }
        Item {
            visible: ai.hasKey
            width: parent.width
            height: removeRestricted.implicitHeight
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: ai.savedKeyText
                font: AppFont.appFont(12)
                color: Ink.textLabel
            }
            QuietAction {
                id: removeRestricted
                anchors.right: parent.right
                text: "Remove"
                onClicked: ai.removeAPIKey()
            }
        }
    }

    // The disclosure and the key
    Column {
        visible: ai.body === AIKeyCardModel.Key
        width: parent.width
        spacing: 14
        Text {
            width: parent.width
            text: ai.disclosure
            font: AppFont.appFont(11)
            color: Ink.textTertiary
            wrapMode: Text.WordWrap
        }
        Item {
            visible: ai.hasKey
            width: parent.width
            height: remove.implicitHeight
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                SymbolIcon { anchors.verticalCenter: parent.verticalCenter; width: 12; height: 12; name: "key.fill"; pointSize: 11; color: Ink.textFaint }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: ai.savedKeyText
                    font: AppFont.appFont(12)
                    color: Ink.textLabel
                }
            }
            QuietAction { id: remove; anchors.right: parent.right; text: "Remove"; onClicked: ai.removeAPIKey() }
        }
        Column {
            visible: !ai.hasKey
            width: parent.width
            spacing: 6
            Row {
                width: parent.width
                spacing: 8
                KeyField {
                    id: keyField
                    width: parent.width - saveKey.width - 8
                    placeholderText: "Paste a Claude, ChatGPT (OpenAI) or Gemini API key"
                    text: ai.apiKeyInput
                    onTextEdited: ai.apiKeyInput = text
                    onAccepted: ai.saveAPIKey()
                    Connections {
                        target: ai
                        function onInputChanged() { if (keyField.text !== ai.apiKeyInput) keyField.text = ai.apiKeyInput }
                    }
                }
                SmallButton {
                    id: saveKey
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Save"
                    isProminent: true
                    enabled: ai.canSaveKey
                    onClicked: ai.saveAPIKey()
                }
            }
            Text {
                visible: ai.apiKeyError.length > 0
                width: parent.width
                text: ai.apiKeyError
                font: AppFont.appFont(11)
                color: SquircleTokens.textGold
                wrapMode: Text.WordWrap
            }
        }
    }
}
