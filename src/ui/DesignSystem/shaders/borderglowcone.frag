#version 440
// The lit rim of the border glow: the ring and the halo pictures, each masked by its own cone
// facing the pointer and added together. The cones turn with `cursorAngle`, so a pointer move
// changes only uniforms. The item covers the halo's frame: the button and `margin` round it.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 itemSize;
    float margin;
    // Degrees, 0 straight up from the centre, growing clockwise.
    float cursorAngle;
    // Six stops each, in list order: locations (fractions of a turn from the ray towards the
    // pointer, clockwise) and their opacities.
    vec4 ringLocations;
    vec2 ringLocationsEnd;
    vec4 ringAlphas;
    vec2 ringAlphasEnd;
    vec4 haloLocations;
    vec2 haloLocationsEnd;
    vec4 haloAlphas;
    vec2 haloAlphasEnd;
    float ringStrength;
    float haloStrength;
};
layout(binding = 1) uniform sampler2D ring;
layout(binding = 2) uniform sampler2D halo;

float coneAlpha(float loc, vec4 locA, vec2 locB, vec4 alphaA, vec2 alphaB)
{
    float l[6] = float[6](locA.x, locA.y, locA.z, locA.w, locB.x, locB.y);
    float a[6] = float[6](alphaA.x, alphaA.y, alphaA.z, alphaA.w, alphaB.x, alphaB.y);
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
    vec2 p = qt_TexCoord0 * itemSize;
    vec2 d = p - itemSize * 0.5;
    float direction = degrees(atan(d.y, d.x)) + 90.0;
    float loc = fract((direction - cursorAngle) / 360.0);

    vec4 c = texture(halo, qt_TexCoord0)
             * (haloStrength * coneAlpha(loc, haloLocations, haloLocationsEnd, haloAlphas, haloAlphasEnd));
    vec2 button = itemSize - vec2(2.0 * margin);
    vec2 q = (p - vec2(margin)) / button;
    if (ringStrength > 0.0 && all(greaterThanEqual(q, vec2(0.0))) && all(lessThanEqual(q, vec2(1.0))))
        c += texture(ring, q) * (ringStrength * coneAlpha(loc, ringLocations, ringLocationsEnd, ringAlphas, ringAlphasEnd));
    fragColor = min(c, vec4(1.0)) * qt_Opacity;
}
