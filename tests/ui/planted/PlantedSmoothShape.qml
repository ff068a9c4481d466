import QtQuick
import QtQuick.Shapes

// The same ring through a multisampled layer, and a square drawn along the axes, which no stair
// can show: the check of smooth edges passes both.
Item {
    width: 200
    height: 84
    Shape {
        width: 84
        height: 84
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: "white"
            strokeWidth: 6
            fillColor: "transparent"
            PathAngleArc { centerX: 42; centerY: 42; radiusX: 39; radiusY: 39; startAngle: 0; sweepAngle: 360 }
        }
    }
    Shape {
        id: square
        x: 100
        width: 84
        height: 84
        ShapePath {
            strokeColor: "transparent"
            fillColor: "teal"
            PathLine { x: square.width }
            PathLine { y: square.height }
            PathLine { x: 0 }
        }
    }
}
