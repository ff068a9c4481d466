import QtQuick
import Sarvel

// The bento glow of a card, drawn by a shader from the values MagicBentoGlow computes: a pointer
// move changes only the shader's inputs.
MagicBentoGlow {
    id: glow
    ShaderEffect {
        anchors.fill: parent
        property color glowColor: glow.glowColor
        property size itemSize: Qt.size(width, height)
        property point centre: glow.centre
        property real strength: glow.strength
        property real gradientRadius: glow.gradientRadius
        property real cornerRadius: glow.cornerRadius
        property real bandWidth: glow.bandWidth
        fragmentShader: "qrc:/Sarvel/DesignSystem/shaders/bentoglow.frag.qsb"
    }
}
