pragma ComponentBehavior: Bound
import QtQuick

// A number of minutes: each digit that changes rolls to its new value on a spring (up when the
// number grows, down when it shrinks), the others stand still.
Row {
    id: number
    // The card's view model: the spring and the digit rule.
    required property var model
    required property int value
    property font font
    property color color: "white"
    readonly property string text: String(value)
    // +1 while the number grows, -1 while it shrinks.
    property int direction: 1
    property int shown: value

    layoutDirection: Qt.RightToLeft
    baselineOffset: metrics.ascent
    FontMetrics { id: metrics; font: number.font }
    onValueChanged: {
        direction = value >= shown ? 1 : -1
        shown = value
    }

    // The number has at most three digits (5 to 180).
    Repeater {
        model: 3
        delegate: Item {
            id: place
            required property int index
            readonly property string digit: number.model.digitAt(number.value, index)
            property string leaving: ""
            // 0 when the digit starts to roll in, 1 at rest.
            property real progress: 1
            readonly property real travel: height * number.direction

            visible: digit.length > 0 || progress < 1
            width: digit.length > 0 || progress < 1 ? current.implicitWidth : 0
            height: current.implicitHeight
            clip: true

            property string lastDigit: digit
            onDigitChanged: {
                leaving = lastDigit
                lastDigit = digit
                progress = 0
                roll.restart()
            }
            SpringAnimation {
                id: roll
                target: place
                property: "progress"
                to: 1
                spring: number.model.durationRollSpring
                damping: number.model.durationRollDamping
                epsilon: 0.002
            }

            Text {
                id: current
                y: (1 - place.progress) * place.travel
                text: place.digit.length > 0 ? place.digit : "0"
                opacity: place.digit.length > 0 ? Math.min(1, Math.max(0, place.progress)) : 0
                font: number.font
                color: number.color
            }
            Text {
                visible: place.progress < 1 && place.leaving.length > 0
                y: -place.progress * place.travel
                text: place.leaving
                opacity: 1 - Math.min(1, Math.max(0, place.progress))
                font: number.font
                color: number.color
            }
        }
    }
}
