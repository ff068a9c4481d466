import QtQuick
import Sarvel

// The bottom edge of a scrolling page dissolving into a progressive blur under a dark tint while
// more content lies below. Place it over `flickable`, at its bottom; it takes no input.
// Scrolling changes only the band's opacity and which part of the content the blur reads: the
// blur copies the content item (whose own movement is not part of the copy) through a window the
// size of the band, and blurs it in two short passes over that band alone.
GradualBlurBand {
    id: band
    property real cornerRadius: 24
    readonly property bool blurs: !Motion.reduceTransparency
    // The deviation of the blur at the band's bottom edge.
    readonly property real maxSigma: 12

    height: 96
    opacity: reveal
    visible: reveal > 0
    enabled: false
    Accessible.ignored: true

    GradualBlurMask {
        id: blurMask
        visible: false
    }
    ShaderEffectSource {
        id: beneath
        visible: false
        sourceItem: band.blurs && band.visible ? band.contentItem : null
        sourceRect: band.sourceRect
        live: true
        hideSource: false
    }
    component BlurPass: ShaderEffect {
        property size itemSize: Qt.size(width, height)
        property var mask
        property real maxSigma
        property real cornerRadius
        property vector2d direction
        property real finish: 0
        fragmentShader: "qrc:/Sarvel/DesignSystem/shaders/gradualblur.frag.qsb"
    }
    BlurPass {
        id: across
        width: band.width; height: band.height
        property var source: beneath
        mask: blurMask
        maxSigma: band.maxSigma
        direction: Qt.vector2d(1, 0)
        visible: false
    }
    ShaderEffectSource {
        id: acrossTexture
        visible: false
        sourceItem: beneath.sourceItem ? across : null
        live: true
        hideSource: true
    }
    BlurPass {
        anchors.fill: parent
        visible: beneath.sourceItem !== null
        property var source: acrossTexture
        mask: blurMask
        maxSigma: band.maxSigma
        cornerRadius: band.cornerRadius
        direction: Qt.vector2d(0, 1)
        finish: 1
    }

    // The tint, with square top corners and the cards' continuous corners at the bottom.
    GradualBlurTint {
        id: tint
        anchors.fill: parent
        cornerRadius: band.cornerRadius
    }
}
