#version 440
#extension GL_GOOGLE_include_directive : require
// One pass of the band's progressive blur: a Gaussian along `direction` whose deviation grows
// with the mask row by row (none at the band's top, `maxSigma` at its bottom). The last pass
// also fades the copy in with the mask and cuts the band's bottom corners.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 itemSize;
    vec2 direction;
    float maxSigma;
    float cornerRadius;
    float finish;
};
layout(binding = 1) uniform sampler2D source;
layout(binding = 2) uniform sampler2D mask;

#include "continuouscorner.glsl"

void main()
{
    float amount = texture(mask, vec2(0.5, qt_TexCoord0.y)).a;
    float sigma = maxSigma * amount;
    vec4 c;
    if (sigma < 0.3) {
        c = texture(source, qt_TexCoord0);
    } else {
        // A discrete Gaussian out to three deviations, two texels per fetch: each fetch lands
        // between a pair of texels where linear filtering mixes them by their weights.
        float reach = ceil(3.0 * sigma);
        float s2 = sigma * sigma;
        float total = 1.0;
        c = texture(source, qt_TexCoord0);
        for (int k = 0; k < 12; ++k) {
            float i = 1.0 + 2.0 * float(k);
            if (i > reach)
                break;
            float w1 = exp(-0.5 * i * i / s2);
            float w2 = exp(-0.5 * (i + 1.0) * (i + 1.0) / s2);
            float w = w1 + w2;
            vec2 d = direction * ((i * w1 + (i + 1.0) * w2) / w) / itemSize;
            c += (texture(source, qt_TexCoord0 + d) + texture(source, qt_TexCoord0 - d)) * w;
            total += 2.0 * w;
        }
        c /= total;
    }
    if (finish > 0.5) {
        // Only the bottom corners are cut, in the cards' continuous curve.
        vec2 p = qt_TexCoord0 * itemSize;
        vec4 corner = continuousCorner(cornerRadius, itemSize);
        vec2 u = vec2(min(p.x, itemSize.x - p.x), itemSize.y - p.y);
        float coverage = 1.0;
        if (u.x < corner.x && u.y < corner.y)
            coverage = clamp(0.5 - continuousCornerDistance(u, corner), 0.0, 1.0);
        c *= coverage * clamp(amount * 4.0, 0.0, 1.0);
    }
    fragColor = c * qt_Opacity;
}
