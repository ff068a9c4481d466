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
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            font: effect.font // qmllint disable unqualified
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            color: effect.color // qmllint disable unqualified
            Accessible.ignored: true
            // A change of text while shown shows the new words at once.
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            property real reveal: effect.isShown || effect.reduceMotion ? 1 : 0 // qmllint disable unqualified
            opacity: reveal
            layer.enabled: reveal < 1
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            layer.effect: FastBlur { radius: (1 - word.reveal) * 10; transparentBorder: true } // qmllint disable unqualified
            Behavior on reveal {
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                enabled: !effect.reduceMotion // qmllint disable unqualified
                SequentialAnimation {
                    PauseAnimation { duration: DesignRules.revealDelay(word.index) * 1000 }
                    NumberAnimation { duration: 500; easing.type: Easing.OutQuad }
                }
            }
        }
    }
}
