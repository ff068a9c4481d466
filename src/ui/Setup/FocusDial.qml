import QtQuick
import QtQuick.Shapes
import Sarvel

// The session's clock face: ticks, the progress ring of the time left, a dot that walks one
// tick per elapsed second, and the time (or "Session complete") above the goal.
Item {
    id: dial
    property real ringDiameter: 300
    property color accent: SquircleTokens.accentColor("focus")
    readonly property alias viewModel: figures

    width: ringDiameter + 68
    height: ringDiameter + 68
    implicitWidth: width
    implicitHeight: height
    Accessible.role: Accessible.StaticText
    Accessible.name: figures.accessibleLabel

    FocusDialModel {
        id: figures
        ringDiameter: dial.ringDiameter
        reduceMotion: Motion.reduceMotion
    }

    FocusDialFace {
        anchors.centerIn: parent
        ringDiameter: dial.ringDiameter
    }
    Item {
        id: dotHolder
        objectName: "dialDot"
        anchors.fill: parent
        opacity: figures.isComplete ? 0 : 1
        rotation: figures.secondHandAngle
        Behavior on rotation {
            enabled: !Motion.reduceMotion
            SpringAnimation { spring: figures.dotSpring; damping: figures.dotSpringDamping; epsilon: 0.05 }
        }
        Rectangle {
            width: 7; height: 7
            radius: 3.5
            color: dial.accent
            x: dial.width / 2 - 3.5
            y: dial.height / 2 - (dial.ringDiameter / 2 + 22) - 3.5
        }
    }
    Shape {
        id: ring
        anchors.fill: parent
        // Drawn with several samples a pixel: the ring's edges are smooth.
        layer.enabled: true
        layer.samples: 4
        property real progress: figures.progress
        Behavior on progress {
            enabled: figures.ringGlides
            NumberAnimation { duration: 1000; easing.type: Easing.Linear }
        }
        ShapePath {
            strokeColor: dial.accent
            strokeWidth: 10
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: dial.width / 2; centerY: dial.height / 2
                radiusX: dial.ringDiameter / 2; radiusY: dial.ringDiameter / 2
                startAngle: -90
                sweepAngle: 360 * Math.min(1, Math.max(0, ring.progress))
            }
        }
    }
    Column {
        anchors.centerIn: parent
        spacing: 10
        Text {
            visible: figures.isComplete
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Session complete"
            font: AppFont.appFont(30, AppFont.Bold)
            color: "white"
        }
        ReactBitsWebView {
            objectName: "dialTime"
            visible: !figures.isComplete
            anchors.horizontalCenter: parent.horizontalCenter
            width: dial.ringDiameter * 250 / 300
            height: dial.ringDiameter * 100 / 300
            page: "fluidglass"
            props: figures.timeProps
            pointerMode: "off"
            Accessible.ignored: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, dial.ringDiameter - 80)
            text: figures.goal
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: AppFont.appFont(14, AppFont.Medium)
            color: Ink.textSoft
        }
    }
}
