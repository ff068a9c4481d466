import QtQuick
import QtQuick.Shapes

// The dimmed backdrop the session moments stand on; a click on it does nothing.
Item {
    id: backdrop
    property color accent: "white"

    Rectangle { anchors.fill: parent; color: Qt.rgba(0.06, 0.06, 0.08, 0.55) }
    Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.72) }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: backdrop.width / 2; centerY: backdrop.height / 2
                focalX: centerX; focalY: centerY
                centerRadius: 520; focalRadius: 20
                GradientStop { position: 0; color: Qt.rgba(backdrop.accent.r, backdrop.accent.g, backdrop.accent.b, 0.12) }
                GradientStop { position: 1; color: "transparent" }
            }
            startX: 0; startY: 0
            PathLine { x: backdrop.width; y: 0 }
            PathLine { x: backdrop.width; y: backdrop.height }
            PathLine { x: 0; y: backdrop.height }
            PathLine { x: 0; y: 0 }
        }
    }
    MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons; onWheel: (w) => w.accepted = true }
}
