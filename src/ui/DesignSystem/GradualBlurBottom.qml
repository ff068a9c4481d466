import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as GE
import Sarvel

// The bottom edge of a scrolling page dissolving into a progressive blur under a dark tint while
// more content lies below. Place it over `flickable`, at its bottom; it takes no input.
Item {
    id: band
    property Flickable flickable
    property real cornerRadius: 24
    readonly property real room: flickable
        ? DesignRules.roomBelow(flickable.contentHeight, flickable.contentY + flickable.height) : 0
    readonly property bool blurs: !Motion.reduceTransparency

    height: 96
    opacity: DesignRules.blurReveal(room, height)
    visible: opacity > 0
    enabled: false
    Accessible.ignored: true

    // The band's outline: square top corners, rounded bottom ones.
    component BandShape: Shape {
        id: shape
        property alias fill: path.fillGradient
        anchors.fill: parent
        ShapePath {
            id: path
            strokeWidth: -1
            startX: 0; startY: 0
            PathLine { x: shape.width; y: 0 }
            PathLine { x: shape.width; y: shape.height - band.cornerRadius }
            PathQuad { x: shape.width - band.cornerRadius; y: shape.height; controlX: shape.width; controlY: shape.height }
            PathLine { x: band.cornerRadius; y: shape.height }
            PathQuad { x: 0; y: shape.height - band.cornerRadius; controlX: 0; controlY: shape.height }
            PathLine { x: 0; y: 0 }
        }
    }

    ShaderEffectSource {
        id: beneath
        visible: false
        sourceItem: band.blurs ? band.flickable : null
        sourceRect: band.flickable ? Qt.rect(0, band.flickable.height - band.height, band.width, band.height) : Qt.rect(0, 0, 0, 0)
        live: true
        hideSource: false
    }
    BandShape {
        id: blurMask
        visible: false
        layer.enabled: band.blurs
        fill: LinearGradient {
            x1: 0; y1: 0; x2: 0; y2: blurMask.height
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, DesignRules.blurAmountAt(0)) }
            GradientStop { position: 0.25; color: Qt.rgba(0, 0, 0, DesignRules.blurAmountAt(0.25)) }
            GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, DesignRules.blurAmountAt(0.5)) }
            GradientStop { position: 0.75; color: Qt.rgba(0, 0, 0, DesignRules.blurAmountAt(0.75)) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, DesignRules.blurAmountAt(1)) }
        }
    }
    GE.MaskedBlur {
        visible: band.blurs && band.flickable !== null
        anchors.fill: parent
        source: beneath
        maskSource: blurMask
        radius: 24
        samples: 25
    }
    BandShape {
        fill: LinearGradient {
            x1: 0; y1: 0; x2: 0; y2: band.height
            GradientStop { position: 0 / 8; color: Qt.rgba(18 / 255, 15 / 255, 23 / 255, 0.6 * DesignRules.tintMaskAt(0 / 8)) }
            GradientStop { position: 1 / 8; color: Qt.rgba(18 / 255, 15 / 255, 23 / 255, 0.6 * DesignRules.tintMaskAt(1 / 8)) }
            GradientStop { position: 2 / 8; color: Qt.rgba(18 / 255, 15 / 255, 23 / 255, 0.6 * DesignRules.tintMaskAt(2 / 8)) }
            GradientStop { position: 3 / 8; color: Qt.rgba(18 / 255, 15 / 255, 23 / 255, 0.6 * DesignRules.tintMaskAt(3 / 8)) }
            GradientStop { position: 4 / 8; color: Qt.rgba(18 / 255, 15 / 255, 23 / 255, 0.6 * DesignRules.tintMaskAt(4 / 8)) }
            GradientStop { position: 5 / 8; color: Qt.rgba(18 / 255, 15 / 255, 23 / 255, 0.6 * DesignRules.tintMaskAt(5 / 8)) }
            GradientStop { position: 6 / 8; color: Qt.rgba(18 / 255, 15 / 255, 23 / 255, 0.6 * DesignRules.tintMaskAt(6 / 8)) }
            GradientStop { position: 7 / 8; color: Qt.rgba(18 / 255, 15 / 255, 23 / 255, 0.6 * DesignRules.tintMaskAt(7 / 8)) }
            GradientStop { position: 8 / 8; color: Qt.rgba(18 / 255, 15 / 255, 23 / 255, 0.6 * DesignRules.tintMaskAt(8 / 8)) }
        }
    }
}
