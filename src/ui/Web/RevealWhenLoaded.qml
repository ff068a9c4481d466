import QtQuick
import Sarvel

// Keeps its content invisible (but laid out and loading) until the web components inside have
// shown themselves, then fades it in over 0.35 s. Each show of the window brings a fresh gate, and
// the content is hidden again until that gate reveals.
AssetGateScope {
    id: scope
    opacity: 0
    readonly property alias fading: fadeIn.running

    Component.onCompleted: opacity = gate.isRevealed ? 1 : 0
    onGateChanged: {
        fadeIn.stop()
        opacity = gate.isRevealed ? 1 : 0
    }
    Connections {
        target: scope.gate
        function onIsRevealedChanged() {
            if (scope.gate.isRevealed)
                fadeIn.start()
        }
    }
    NumberAnimation {
        id: fadeIn
        target: scope
        property: "opacity"
        to: 1
        duration: 350
        easing.type: Easing.OutCubic
    }
}
