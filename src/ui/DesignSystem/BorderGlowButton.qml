import QtQuick
import Sarvel

// The look of action buttons: a dark rounded plate whose edge lights up in the accent towards
// the pointer. Wraps an already padded label; the glow takes exactly the label's frame and the
// halo spills beyond it. Plays the same with Reduce Motion on.
Item {
    id: button
    property color accent: SquircleTokens.accentColor(MeboAppStateManager.selectedTab)
    property bool isProminent: false
    default property alias content: holder.data
    readonly property Item contentItem: holder.children.length > 0 ? holder.children[0] : null
    readonly property alias tracker: tracker
    // What a screen reader announces; by default the label's own text.
    property string accessibleName: contentItem && contentItem.text !== undefined ? contentItem.text : ""
    signal clicked()

    implicitWidth: contentItem ? contentItem.implicitWidth : 0
    implicitHeight: contentItem ? contentItem.implicitHeight : 0
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.focusable: true
    Accessible.focused: activeFocus
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onSpacePressed: (event) => { event.accepted = true; if (enabled) clicked() }
    Keys.onReturnPressed: (event) => { event.accepted = true; if (enabled) clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = true; if (enabled) clicked() }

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
            accent: button.accent
            isProminent: button.isProminent
            opacity: tracker.fillFade * button.hoverOpacity
            visible: opacity > 0
        }
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    BorderGlowLayer {
        part: BorderGlowLayer.Hairline
        anchors.fill: parent
    }
    Loader {
        anchors.fill: parent
        active: button.glowsMade
        sourceComponent: Item {
            BorderGlowLayer {
                id: ringPicture
                part: BorderGlowLayer.Ring
                anchors.fill: parent
                accent: button.accent
                visible: false
            }
            BorderGlowLayer {
                id: haloPicture
                part: BorderGlowLayer.Halo
                x: -margin; y: -margin
                width: parent.width + 2 * margin
                height: parent.height + 2 * margin
                accent: button.accent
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
                property real cursorAngle: tracker.cursorAngle
                property vector4d ringLocations: ringPicture.stopLocations
                property vector2d ringLocationsEnd: ringPicture.stopLocationsEnd
                property vector4d ringAlphas: ringPicture.stopAlphas
                property vector2d ringAlphasEnd: ringPicture.stopAlphasEnd
                property vector4d haloLocations: haloPicture.stopLocations
                property vector2d haloLocationsEnd: haloPicture.stopLocationsEnd
                property vector4d haloAlphas: haloPicture.stopAlphas
                property vector2d haloAlphasEnd: haloPicture.stopAlphasEnd
                property real ringStrength: tracker.innerFade * button.hoverOpacity
                property real haloStrength: tracker.outerFade * button.hoverOpacity
                fragmentShader: "qrc:/Sarvel/DesignSystem/shaders/borderglowcone.frag.qsb"
            }
        }
    }
    Rectangle {
        // Keyboard focus ring.
        visible: button.activeFocus
        anchors.fill: parent
        anchors.margins: -3
        radius: tracker.cornerRadius + 3
        color: "transparent"
        border.width: 2
        border.color: Qt.lighter(button.accent, 1.4)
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
    TapHandler {
        onTapped: button.clicked()
    }
}
