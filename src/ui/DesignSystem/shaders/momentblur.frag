#version 440
// One pass of the moments' material: a Gaussian of deviation `sigma` texels along `texelStep` (one
// texel across or down), on a copy of the window four times smaller than the window.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 texelStep;
    float sigma;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    // Out to three deviations, two texels per fetch: each fetch lands between a pair of texels
    // where linear filtering mixes them by their weights.
    float reach = ceil(3.0 * sigma);
    float s2 = sigma * sigma;
    float total = 1.0;
    vec4 c = texture(source, qt_TexCoord0);
    for (int k = 0; k < 12; ++k) {
        float i = 1.0 + 2.0 * float(k);
        if (i > reach)
            break;
        float w1 = exp(-0.5 * i * i / s2);
        float w2 = exp(-0.5 * (i + 1.0) * (i + 1.0) / s2);
        float w = w1 + w2;
        vec2 d = texelStep * ((i * w1 + (i + 1.0) * w2) / w);
        c += (texture(source, qt_TexCoord0 + d) + texture(source, qt_TexCoord0 - d)) * w;
        total += 2.0 * w;
    }
    fragColor = c / total * qt_Opacity;
}
