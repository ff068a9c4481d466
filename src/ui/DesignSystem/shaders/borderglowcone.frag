#version 440
// A still picture of the border glow (ring or halo) masked by the cone that faces the pointer.
// The cone turns with `cursorAngle`, so a pointer move changes only uniforms.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 itemSize;
    // Degrees, 0 straight up from the centre, growing clockwise.
    float cursorAngle;
    // Six stops in list order: locations (fractions of a turn from the ray towards the pointer,
    // clockwise) and their opacities.
    vec4 stopLocations;
    vec2 stopLocationsEnd;
    vec4 stopAlphas;
    vec2 stopAlphasEnd;
};
layout(binding = 1) uniform sampler2D source;

float coneAlpha(float loc)
{
    float l[6] = float[6](stopLocations.x, stopLocations.y, stopLocations.z, stopLocations.w,
                          stopLocationsEnd.x, stopLocationsEnd.y);
    float a[6] = float[6](stopAlphas.x, stopAlphas.y, stopAlphas.z, stopAlphas.w,
                          stopAlphasEnd.x, stopAlphasEnd.y);
    if (loc <= l[0])
        return a[0];
    for (int i = 1; i < 6; ++i) {
        if (loc <= l[i]) {
            float span = l[i] - l[i - 1];
            return span <= 0.0 ? a[i] : mix(a[i - 1], a[i], (loc - l[i - 1]) / span);
        }
    }
    return a[5];
}

void main()
{
    vec2 d = (qt_TexCoord0 - vec2(0.5)) * itemSize;
    float direction = degrees(atan(d.y, d.x)) + 90.0;
    float loc = fract((direction - cursorAngle) / 360.0);
    fragColor = texture(source, qt_TexCoord0) * (coneAlpha(loc) * qt_Opacity);
}
