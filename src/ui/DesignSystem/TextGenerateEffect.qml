pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Sarvel

// A title revealed word by word, each word fading in out of a blur: 0.5 s per word, each one
// 0.2 s after the one before. Plays once per view; with Reduce Motion the words show at once.
Row {
    id: effect
    property string text
    property font font
    property color color: "white"
    property bool isShown: false
    readonly property bool reduceMotion: Motion.reduceMotion

    Accessible.role: Accessible.Heading
    Accessible.name: text

    Component.onCompleted: isShown = true

    Repeater {
        model: DesignRules.revealWords(effect.text)
        delegate: Text {
            id: word
            required property string modelData
            required property int index
            text: modelData
            font: effect.font
            color: effect.color
            Accessible.ignored: true
            // A change of text while shown shows the new words at once.
            property real reveal: effect.isShown || effect.reduceMotion ? 1 : 0
            opacity: reveal
            layer.enabled: reveal < 1
            layer.effect: FastBlur { radius: (1 - word.reveal) * 10 }
            Behavior on reveal {
                enabled: !effect.reduceMotion
                SequentialAnimation {
                    PauseAnimation { duration: DesignRules.revealDelay(word.index) * 1000 }
                    NumberAnimation { duration: 500; easing.type: Easing.OutQuad }
                }
            }
        }
    }
}
