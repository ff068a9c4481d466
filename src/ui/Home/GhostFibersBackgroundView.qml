import QtQuick
import QtQuick.Window
import Sarvel

// The fibre background: slow glowing lines that undulate across the view. They stand still
// under Reduce Motion and while the window is not the active one.
Item {
    id: fibres
    property color lineColor: "white"
    property color glowColor: "white"
    property int layers: 5
    readonly property alias frames: item.frames
    enabled: false
    Accessible.ignored: true

    GhostFibersItem {
        id: item
        anchors.fill: parent
        lineColor: fibres.lineColor
        glowColor: fibres.glowColor
        layers: fibres.layers
        running: fibres.visible && !Motion.reduceMotion && fibres.Window.window !== null && fibres.Window.active
    }
}
