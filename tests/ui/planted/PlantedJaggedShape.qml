import QtQuick
import QtQuick.Shapes

// A ring drawn by a Shape straight onto the scene, whose curve is stair-stepped: the check of
// smooth edges must refuse it (SmoothEdgesTest).
Item {
    width: 84
    height: 84
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: "white"
            strokeWidth: 6
            fillColor: "transparent"
            PathAngleArc { centerX: 42; centerY: 42; radiusX: 39; radiusY: 39; startAngle: 0; sweepAngle: 360 }
        }
    }
}
