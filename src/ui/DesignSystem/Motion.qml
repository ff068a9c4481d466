pragma Singleton
import QtQuick
import Sarvel

// The app's motion in one place: whether the student asked for less of it (the app's own switch
// over the desktop's setting), the curves the app's moves share, and durations that shorten or
// drop to nothing under Reduce Motion.
QtObject {
    readonly property bool reduceMotion: MotionPreference.reduceMotion
    readonly property bool reduceTransparency: MotionPreference.reduceTransparency

    // The app's standard curve: a quick start that settles softly.
    readonly property var standardCurve: [0.23, 1, 0.32, 1, 1, 1]
    // The curve of moves that ease in and out, such as a pan from one place to another.
    readonly property var inOutCurve: [0.77, 0, 0.175, 1, 1, 1]
    // The plain ease-out: a quick start slowing to its end, as a panel unfolds.
    readonly property var easeOutCurve: [0, 0, 0.58, 1, 1, 1]

    // `ms`, or `reducedMs` (nothing unless given) under the app's Reduce Motion.
    function duration(ms, reducedMs) { return durationWhen(reduceMotion, ms, reducedMs) }
    // The same for a view that carries its own reduce-motion flag.
    function durationWhen(reduced, ms, reducedMs) { return reduced ? (reducedMs === undefined ? 0 : reducedMs) : ms }
}
