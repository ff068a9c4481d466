#version 440
// The handwritten title at one moment of its writing. Each texel of `map` holds where along the
// outline the pen first covers it (red and green: a fraction in sixteen bits), how much of it the
// pen's line covers (blue) and how much the filled glyphs cover (alpha). The line shows where the
// pen has been, up to `progress`; the fill shows at `fill`; the colour glyphs come with the fill.
layout(location = 0) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float progress;
    float fill;
    float edge;
    vec4 color;
};
layout(binding = 1) uniform sampler2D map;
layout(binding = 2) uniform sampler2D pictures;

void main()
{
    vec4 m = texture(map, texCoord);
    float along = (m.r * 255.0 * 256.0 + m.g * 255.0) / 65535.0;
    // The pen's end is soft over `edge`, about a pixel of the outline.
    float stroke = progress > 0.0 ? m.b * clamp((progress - along) / edge + 0.5, 0.0, 1.0) : 0.0;
    float filled = m.a * fill;
    float ink = stroke + filled - stroke * filled;
    vec4 picture = texture(pictures, texCoord) * fill;
    fragColor = (picture + vec4(color.rgb, 1.0) * color.a * ink * (1.0 - picture.a)) * qt_Opacity;
}
