import QtQuick
import Sarvel

// The sidebar switch's icon: the panel inside the window outline opens and closes with the
// sidebar, over 0.35 s, or at once under Reduce Motion.
Item {
    id: icon
    property bool isOpen: true
    property bool reduceMotion: false
    property color color: "white"
    Accessible.ignored: true

    SidebarToggleIconItem {
        anchors.fill: parent
        color: icon.color
        panelColor: SquircleTokens.obsidianBase
        progress: icon.isOpen ? 1 : 0
        Behavior on progress {
            enabled: !icon.reduceMotion
            NumberAnimation { duration: 350; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.4, 0, 0.2, 1, 1, 1] }
        }
    }
}
