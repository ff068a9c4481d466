import QtQuick
import Sarvel

// An outline traced round the card shape while `active` is set; takes no clicks. It draws on over
// 0.55 s and retracts over 0.25 s, the same with Reduce Motion on. Each way is its own animation,
// started when `active` changes, so its duration never depends on the order bindings run in.
TracedOutline {
    id: trace
    property bool active: false
    readonly property alias drawingOn: drawOn.running
    readonly property alias retracting: retract.running
    cornerRadius: SquircleTokens.radiusMedium
    lineWidth: 1.5
    progress: 0
    opacity: 0

    onActiveChanged: {
        if (active) {
            retract.stop()
            drawOn.start()
        } else {
            drawOn.stop()
            retract.start()
        }
    }
    Component.onCompleted: if (active) { progress = 1; opacity = 0.9 }

    ParallelAnimation {
        id: drawOn
        NumberAnimation { target: trace; property: "progress"; to: 1; duration: 550; easing.type: Easing.OutQuad }
        NumberAnimation { target: trace; property: "opacity"; to: 0.9; duration: 550; easing.type: Easing.OutQuad }
    }
    ParallelAnimation {
        id: retract
        NumberAnimation { target: trace; property: "progress"; to: 0; duration: 250; easing.type: Easing.OutQuad }
        NumberAnimation { target: trace; property: "opacity"; to: 0; duration: 250; easing.type: Easing.OutQuad }
    }
}
