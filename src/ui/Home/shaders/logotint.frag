#version 440
// The logo tinted to the page accent: a colour matrix (hue rotation, then saturation) on the
// artwork's premultiplied colour, blended from the last page's matrix to the new one while the
// tint changes. The matrices keep grey grey, so alpha needs no undoing.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    mat4 tintFrom;
    mat4 tintTo;
    float blend;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    vec4 c = texture(source, qt_TexCoord0);
    vec3 a = (tintFrom * vec4(c.rgb, 0.0)).rgb;
    vec3 b = (tintTo * vec4(c.rgb, 0.0)).rgb;
    vec3 rgb = clamp(mix(a, b, blend), vec3(0.0), vec3(c.a));
    fragColor = vec4(rgb, c.a) * qt_Opacity;
}
