import QtQuick
import Sarvel

// The soft band of light along the top edge while the check-in prompt is open.
Item {
    id: aurora
    property bool open: false
    property bool reduceMotion: false
    // The window is on screen: the light moves only then.
    property bool shown: true

    opacity: open ? 0.9 : 0
    Behavior on opacity {
        enabled: !aurora.reduceMotion
        NumberAnimation { duration: aurora.open ? 700 : 450; easing.type: Easing.OutQuad }
    }
    Accessible.ignored: true

    AuroraGlow {
        objectName: "auroraGlow"
        anchors.fill: parent
        reduceMotion: aurora.reduceMotion
        running: aurora.shown && aurora.opacity > 0
    }
}
