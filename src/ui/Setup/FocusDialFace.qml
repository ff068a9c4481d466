pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Sarvel

// The dial's still part: 60 ticks and the track, drawn once into one layer per diameter.
Item {
    id: face
    property real ringDiameter: 300
    width: ringDiameter + 68
    height: ringDiameter + 68
    layer.enabled: true
    layer.smooth: true

    Repeater {
        model: 60
        delegate: CardShape {
            id: entry
            required property int index
            readonly property bool major: index % 5 === 0
            width: major ? 2 : 1
            height: major ? 10 : 6
            radius: width / 2
            color: Ink.white(major ? 0.35 : 0.14)
            x: face.width / 2 - width / 2
            y: face.height / 2 - (face.ringDiameter / 2 + 22) - height / 2
            transform: Rotation {
                origin.x: entry.width / 2
                origin.y: face.ringDiameter / 2 + 22 + entry.height / 2
                angle: entry.index * 6
            }
        }
    }
    Shape {
        anchors.fill: parent
        // Drawn with several samples a pixel: the ring's edges are smooth.
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: Ink.hairline
            strokeWidth: 10
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: face.width / 2; centerY: face.height / 2
                radiusX: face.ringDiameter / 2; radiusY: face.ringDiameter / 2
                startAngle: 0; sweepAngle: 360
            }
        }
    }
}
