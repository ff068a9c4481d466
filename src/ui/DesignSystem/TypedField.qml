import QtQuick
import Sarvel

// A day or a time of day typed in full, or moved with Up and Down. The owner's model reads the
// text; one it cannot read is marked until corrected, and left as it was when the field is left.
ObsidianTextField {
    id: typed
    required property string shown
    property bool invalid: false
    property color typingAccent: SquircleTokens.accentColor("focus")
    signal entered(string text)
    signal stepped(int delta)
    // Hands what was typed to the owner; false while it names nothing.
    function commit() {
        if (!typed.invalid && typed.text === typed.shown)
            return true
        typed.entered(typed.text)
        if (!typed.invalid)
            typed.text = typed.shown
        return !typed.invalid
    }
    implicitWidth: Math.max(96, contentWidth + leftPadding + rightPadding + 4)
    accent: typed.invalid ? SquircleTokens.textGold : typed.typingAccent
    inputMethodHints: Qt.ImhNoPredictiveText
    Component.onCompleted: text = shown
    onShownChanged: if (!activeFocus || !invalid) text = shown
    onTextEdited: invalid = false
    onAccepted: commit()
    onActiveFocusChanged: if (!activeFocus) { if (!commit()) { text = shown; invalid = false } }
    // Up and Down take what is typed, then step the part under the cursor, which stays where it was.
    function step(delta) {
        const at = typed.cursorPosition
        if (!typed.commit())
            return
        typed.cursorPosition = Math.min(at, typed.text.length)
        typed.stepped(delta)
        typed.text = typed.shown
        typed.cursorPosition = Math.min(at, typed.text.length)
    }
    Keys.onUpPressed: step(1)
    Keys.onDownPressed: step(-1)
    CardShape {
        anchors.fill: parent
        visible: typed.invalid
        radius: 8
        borderInside: true
        color: "transparent"
        borderWidth: 1
        borderColor: SquircleTokens.textGold
    }
}
