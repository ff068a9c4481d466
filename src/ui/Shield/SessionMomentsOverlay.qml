import QtQuick
import Sarvel

// The one full-window layer for the two session moments: the pause-reason prompt and the
// celebration (which wins when both are asked for).
Item {
    id: overlay
    // A moment is on screen, or fading out.
    readonly property bool showing: celebration.active || pause.active

    Loader {
        id: celebration
        anchors.fill: parent
        active: opacity > 0
        opacity: SessionGuards.moment === SessionGuards.Celebration ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }
        sourceComponent: SessionCelebrationView {}
    }
    Loader {
        id: pause
        anchors.fill: parent
        active: opacity > 0
        opacity: SessionGuards.moment === SessionGuards.Pause ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
        sourceComponent: PauseReasonView {}
    }
}
