import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as GE
import Sarvel

// The surface of the set-up modal's card and of the lineup editor: opaque near-black under an
// accent glow from the top-leading corner (fading out to 520), cut to the card shape of radius
// 22, a faint outline inside its edge, and a soft black shadow 20 below. Everything is cut to the
// card shape: a plain clip is square and would show the glow and the shadow past the corners.
Item {
    id: surface
    property color accent: SquircleTokens.accentColor("focus")
    readonly property real cornerRadius: 22
    // Where the accent glow has faded out, from the top-leading corner.
    readonly property real glowReach: 520

    SoftShadow {
        objectName: "modalCardShadow"
        x: -margin; y: -margin
        width: surface.width + 2 * margin
        height: surface.height + 2 * margin
        margin: 80
        cornerRadius: surface.cornerRadius
        layers: [ { opacity: 0.5, blur: 40, y: 20 } ]
    }
    CardShape {
        id: shape
        anchors.fill: parent
        radius: surface.cornerRadius
        color: "white"
        visible: false
    }
    Item {
        anchors.fill: parent
        layer.enabled: true
        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
        layer.effect: GE.OpacityMask { maskSource: shape } // qmllint disable unqualified
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(8 / 255, 8 / 255, 11 / 255, 1)
        }
        Shape {
            objectName: "modalCardGlow"
            anchors.fill: parent
            ShapePath {
                strokeWidth: -1
                fillGradient: RadialGradient {
                    centerX: 0; centerY: 0; centerRadius: surface.glowReach
                    focalX: 0; focalY: 0; focalRadius: 0
                    GradientStop { position: 0; color: Qt.rgba(surface.accent.r, surface.accent.g, surface.accent.b, 0.14) }
                    GradientStop { position: 1; color: Qt.rgba(surface.accent.r, surface.accent.g, surface.accent.b, 0) }
                }
                PathPolyline { path: [Qt.point(0, 0), Qt.point(surface.width, 0), Qt.point(surface.width, surface.height), Qt.point(0, surface.height)] }
            }
        }
    }
    CardShape {
        objectName: "modalCardOutline"
        anchors.fill: parent
        radius: surface.cornerRadius
        borderWidth: 1
        borderInside: true
        borderColor: Ink.hairline
    }
}
