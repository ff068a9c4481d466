#version 440
#extension GL_GOOGLE_include_directive : require
// The bento card's glow band: a stroke along the inside of the card's outline (its corners the
// cards' continuous curve), lit by a radial gradient round the pointer. Drawn by the scene
// graph, so a pointer move only changes uniforms.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 glowColor;
    vec2 itemSize;
    vec2 centre;
    float strength;
    float gradientRadius;
    float cornerRadius;
    float bandWidth;
};

#include "continuouscorner.glsl"

void main()
{
    vec2 p = qt_TexCoord0 * itemSize;
    float hw = bandWidth * 0.5;
    // The band's middle runs half its width inside the outline.
    float d = continuousRectDistance(p, itemSize, cornerRadius) + hw;
    float band = clamp(hw + 0.5 - abs(d), 0.0, 1.0);
    float t = distance(p, centre * itemSize) / gradientRadius;
    float a = t < 0.3 ? mix(0.8, 0.4, t / 0.3) : (t < 0.6 ? mix(0.4, 0.0, (t - 0.3) / 0.3) : 0.0);
    float alpha = a * strength * band * glowColor.a * qt_Opacity;
    fragColor = vec4(glowColor.rgb * alpha, alpha);
}
