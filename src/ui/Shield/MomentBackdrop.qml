pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Sarvel

// The dimmed, blurred backdrop the session moments stand on; a click on it does nothing.
// Its material is what the window draws beneath the moment (the page and any sheet over it),
// copied at a quarter of its size and blurred there in two passes. Each copy is drawn again only
// when what it copies changes, so a still page costs nothing more while the moment shows.
Item {
    id: backdrop
    property color accent: "white"
    // A shader blurs the copy. The software scene graph has none, and Reduce Transparency asks
    // for none: there the material is an opaque tint and nothing of the page shows through.
    readonly property bool blurs: !Motion.reduceTransparency && GraphicsInfo.api !== GraphicsInfo.Software
    readonly property real copyScale: 0.25
    // The material's deviation in window points.
    readonly property real blurRadius: 16
    readonly property size copySize: Qt.size(Math.max(1, Math.ceil(width * copyScale)), Math.max(1, Math.ceil(height * copyScale)))

    WindowBeneath {
        id: beneath
        active: backdrop.blurs
    }
    // The layers beneath, each drawn small where it lies in the window (the backdrop covers the
    // window from its top-left corner), over the window's own colour. Drawn only into the copy
    // below, which hides it.
    Item {
        id: page
        width: backdrop.width
        height: backdrop.height
        Rectangle {
            anchors.fill: parent
            color: backdrop.Window.window ? backdrop.Window.window.color : "black"
        }
        Repeater {
            model: beneath.layers
            delegate: ShaderEffectSource {
                required property Item modelData
                // A layer that goes is null here until the list is told.
                sourceItem: modelData
                x: modelData ? modelData.x : 0
                y: modelData ? modelData.y : 0
                width: modelData ? modelData.width : 0
                height: modelData ? modelData.height : 0
                // A copy leaves out its item's own opacity: a sheet fading in fades in here too.
                opacity: modelData ? modelData.opacity : 0
                // Qt.size gives a QSizeF; the engine converts it to the QSize that textureSize takes.
                textureSize: Qt.size(Math.max(1, Math.ceil(width * backdrop.copyScale)), Math.max(1, Math.ceil(height * backdrop.copyScale))) // qmllint disable type
                smooth: true
            }
        }
    }
    ShaderEffectSource {
        id: pageCopy
        visible: false
        sourceItem: backdrop.blurs ? page : null
        hideSource: true
        // Qt.size gives a QSizeF; the engine converts it to the QSize that textureSize takes.
        textureSize: backdrop.copySize // qmllint disable type
        smooth: true
    }
    component BlurPass: ShaderEffect {
        property var source
        property vector2d texelStep
        property real sigma
        width: backdrop.copySize.width
        height: backdrop.copySize.height
        visible: false
        fragmentShader: "qrc:/Sarvel/DesignSystem/shaders/momentblur.frag.qsb"
    }
    BlurPass {
        id: across
        source: pageCopy
        texelStep: Qt.vector2d(1 / width, 0)
        sigma: backdrop.blurRadius * backdrop.copyScale
    }
    ShaderEffectSource {
        id: acrossCopy
        visible: false
        sourceItem: backdrop.blurs ? across : null
        smooth: true
    }
    BlurPass {
        id: down
        source: acrossCopy
        texelStep: Qt.vector2d(0, 1 / height)
        sigma: backdrop.blurRadius * backdrop.copyScale
    }
    ShaderEffectSource {
        id: material
        objectName: "momentMaterial"
        anchors.fill: parent
        visible: backdrop.blurs
        sourceItem: backdrop.blurs ? down : null
        smooth: true
    }

    // The material's own tint, opaque where nothing is blurred.
    Rectangle { anchors.fill: parent; color: Qt.rgba(0.06, 0.06, 0.08, backdrop.blurs ? 0.35 : 1) }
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
