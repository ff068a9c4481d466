import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Sarvel

// The surface of the set-up modal's card and of the lineup editor: opaque near-black under an
// accent glow from the top-leading corner (out to 520), cut to a rounded rectangle of radius 22,
// a faint outline, and a soft black shadow 20 below. Everything is cut to the rounded shape: a
// plain clip is square and would show the glow and the shadow past the corners.
Item {
    id: surface
    property color accent: SquircleTokens.accentColor("focus")
    readonly property real cornerRadius: 22

    SoftShadow {
        objectName: "modalCardShadow"
        x: -margin; y: -margin
        width: surface.width + 2 * margin
        height: surface.height + 2 * margin
        margin: 80
        cornerRadius: surface.cornerRadius
        layers: [ { opacity: 0.5, blur: 40, y: 20 } ]
    }
    Rectangle {
        id: shape
        anchors.fill: parent
        radius: surface.cornerRadius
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
        GE.RadialGradient {
            x: -520; y: -520
            width: 1040; height: 1040
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(surface.accent.r, surface.accent.g, surface.accent.b, 0.14) }
                GradientStop { position: 0.5; color: "transparent" }
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: surface.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: Ink.hairline
    }
}
