import QtQuick
import Sarvel

// The look of action buttons: a dark rounded plate whose edge lights up in the accent towards
// the pointer. Wraps an already padded label; the glow takes exactly the label's frame and the
// halo spills beyond it. Plays the same with Reduce Motion on.
ButtonBase {
    id: button
    property color accent: SquircleTokens.accentColor(MeboAppStateManager.selectedTab)
    property bool isProminent: false
    default property alias content: holder.data
    readonly property alias tracker: tracker

    // What a screen reader announces; by default the label's own text.
    // The label is any item; a text label has this property, and the check is for it.
    accessibleName: holder.label && holder.label.text !== undefined ? holder.label.text : "" // qmllint disable type
    pointingCursor: false
    focusRingRadius: tracker.cornerRadius + 3
    focusColor: Qt.lighter(button.accent, 1.4)

    // The label keeps its own size and place; the button takes the size of the first item.
    // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
    contentItem: Item { // qmllint disable deferred-property-id
        id: holder
        readonly property Item label: children.length > 0 ? children[0] : null
        implicitWidth: label ? label.implicitWidth : 0
        implicitHeight: label ? label.implicitHeight : 0
    }
    background: Item {
        BorderGlowLayer {
            part: BorderGlowLayer.Plate
            x: -margin; y: -margin
            width: button.width + 2 * margin
            height: button.height + 2 * margin
            accent: button.accent
            isProminent: button.isProminent
        }
        Loader {
            anchors.fill: parent
            active: button.glowsMade
            sourceComponent: BorderGlowLayer {
                part: BorderGlowLayer.EdgeLight
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                accent: button.accent // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                isProminent: button.isProminent // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                opacity: tracker.fillFade * button.hoverOpacity // qmllint disable unqualified
                visible: opacity > 0
            }
        }
    }

    BorderGlowTracker {
        id: tracker
        width: button.width
        height: button.height
    }
    // The hover layers fade in over 0.25 s and out over 0.75 s. Each way is its own animation,
    // started when the hover changes, so its duration never depends on binding order.
    property real hoverOpacity: 0
    readonly property alias fadingIn: fadeIn.running
    readonly property alias fadingOut: fadeOut.running
    readonly property bool hovering: tracker.isHovering
    onHoveringChanged: {
        if (hovering) {
            glowsMade = true
            fadeOut.stop()
            fadeIn.start()
        } else {
            fadeIn.stop()
            fadeOut.start()
        }
    }
    NumberAnimation { id: fadeIn; target: button; property: "hoverOpacity"; to: 1; duration: 250; easing.type: Easing.OutQuad }
    NumberAnimation { id: fadeOut; target: button; property: "hoverOpacity"; to: 0; duration: 750; easing.type: Easing.InOutQuad }

    // The glow's pictures are painted once per size and accent; the pointer and the fades only
    // move opacities and the cone's uniforms. The hover layers are made on the first hover.
    property bool glowsMade: false

    // Over the label: the hairline edge, then the ring and the halo.
    BorderGlowLayer {
        part: BorderGlowLayer.Hairline
        z: 1
        anchors.fill: parent
    }
    Loader {
        z: 1
        anchors.fill: parent
        active: button.glowsMade
        sourceComponent: Item {
            BorderGlowLayer {
                id: ringPicture
                part: BorderGlowLayer.Ring
                anchors.fill: parent
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                accent: button.accent // qmllint disable unqualified
                visible: false
            }
            BorderGlowLayer {
                id: haloPicture
                part: BorderGlowLayer.Halo
                x: -margin; y: -margin
                width: parent.width + 2 * margin
                height: parent.height + 2 * margin
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                accent: button.accent // qmllint disable unqualified
                visible: false
            }
            // The ring and the halo, each turned towards the pointer by its cone.
            ShaderEffect {
                x: haloPicture.x; y: haloPicture.y
                width: haloPicture.width; height: haloPicture.height
                visible: ringStrength > 0 || haloStrength > 0
                property var ring: ringPicture
                property var halo: haloPicture
                property size itemSize: Qt.size(width, height)
                property real margin: haloPicture.margin
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                property real cursorAngle: tracker.cursorAngle // qmllint disable unqualified
                property vector4d ringLocations: ringPicture.stopLocations
                property vector2d ringLocationsEnd: ringPicture.stopLocationsEnd
                property vector4d ringAlphas: ringPicture.stopAlphas
                property vector2d ringAlphasEnd: ringPicture.stopAlphasEnd
                property vector4d haloLocations: haloPicture.stopLocations
                property vector2d haloLocationsEnd: haloPicture.stopLocationsEnd
                property vector4d haloAlphas: haloPicture.stopAlphas
                property vector2d haloAlphasEnd: haloPicture.stopAlphasEnd
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                property real ringStrength: tracker.innerFade * button.hoverOpacity // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                property real haloStrength: tracker.outerFade * button.hoverOpacity // qmllint disable unqualified
                fragmentShader: "qrc:/Sarvel/DesignSystem/shaders/borderglowcone.frag.qsb"
            }
        }
    }
    HoverHandler {
        id: hover
        onPointChanged: {
            if (!hovered)
                return
            tracker.updatePointer(point.position.x, point.position.y)
            tracker.isHovering = true
        }
        onHoveredChanged: if (!hovered) tracker.isHovering = false
    }
}
