import QtQuick
import Sarvel

// The loading indicator: a bright segment running round the padlock over a faint outline; when
// `loading` turns false the outline closes, the solid padlock fades in and `done` is emitted.
// Tinted by `color`.
Item {
    id: loader
    property bool loading: true
    property real size: 16
    property real strokeWidth: 9
    property real loopDurationSeconds: 1.4
    property real fillFadeSeconds: 0.35
    property string ariaLabel: "Loading"
    property color color: "white"
    readonly property alias phase: canvas.phase
    signal done()

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.role: Accessible.Animation
    Accessible.name: ariaLabel

    LogoTraceCanvas {
        id: canvas
        anchors.fill: parent
        loading: loader.loading
        strokeWidth: loader.strokeWidth
        loopDurationSeconds: loader.loopDurationSeconds
        fillFadeSeconds: loader.fillFadeSeconds
        reduceMotion: Motion.reduceMotion
        color: loader.color
        onDone: loader.done()
    }
    // Only the running segment redraws every frame, and only while it shows.
    FrameAnimation {
        running: canvas.segmentRunning && loader.visible
        onTriggered: canvas.tick()
    }
}
