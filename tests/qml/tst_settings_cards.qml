import QtQuick
import QtTest
import Sarvel
import SarvelTest

// Settings cards show the one body their model names: the AI card nothing with the switch off,
// the age question, the under-18 line, or the disclosure with the key row; the voice card the
// key field only once an ElevenLabs voice is picked.
TestCase {
    id: test
    name: "SettingsCardBodies"
    visible: true
    when: windowShown
    width: 600
    height: 700

    Component {
        id: cardComponent
        AIKeyCard { width: 520 }
    }
    Component {
        id: voiceComponent
        AssistantVoiceCard { width: 520 }
    }

    // Whether a text reading `text` is on show under `item`.
    function shows(item, text) {
        if (item.text === text && item.visible)
            return true
        for (let i = 0; i < item.children.length; ++i) {
            if (shows(item.children[i], text))
                return true
        }
        return false
    }

    function test_each_body_alone() {
        // A birth date is stored for the account signed in.
        TestSupport.setAccount("qml-student")
        const wasEnabled = AITaskFormatter.isEnabled
        const card = createTemporaryObject(cardComponent, test)
        const ai = card.viewModel
        const question = "Enter your date of birth to use AI features."
        const young = "AI features are for people 18 and older, because Claude's and Gemini's terms require it. "
                      + "Everything else in Sarvel works without them."
        const shown = () => [shows(card, question), shows(card, young), shows(card, ai.disclosure)]

        AITaskFormatter.isEnabled = false
        compare(ai.body, AIKeyCardModel.Off)
        compare(shown(), [false, false, false])

        AITaskFormatter.isEnabled = true
        compare(ai.body, AIKeyCardModel.AgeQuestion, "no birth date is stored yet")
        compare(shown(), [true, false, false])

        ai.birthMonth = 1
        ai.birthYear = new Date().getFullYear() - 10
        ai.saveBirth()
        compare(ai.body, AIKeyCardModel.Restricted)
        compare(shown(), [false, true, false])

        ai.birthYear = 2000
        ai.saveBirth()
        compare(ai.body, AIKeyCardModel.Key)
        compare(shown(), [false, false, true])

        AITaskFormatter.isEnabled = wasEnabled
        TestSupport.setAccount("")
    }

    function test_the_voice_key_row_follows_the_picked_voice() {
        const card = createTemporaryObject(voiceComponent, test)
        const saved = findChild(card, "voiceKeySaved")
        const entry = findChild(card, "voiceKeyEntry")
        ElevenLabsVoice.select("Sarvel")
        compare(card.viewModel.keyRow, AssistantVoiceCardModel.Hidden)
        compare([saved.visible, entry.visible], [false, false])

        ElevenLabsVoice.select(ElevenLabsVoice.labels[1])
        compare(card.viewModel.keyRow, AssistantVoiceCardModel.Entry)
        compare([saved.visible, entry.visible], [false, true])
        ElevenLabsVoice.select("Sarvel")
    }
}
