// The continuous-curvature corner, as ContinuousCorner (src/core/design) draws it for every card
// shape: one cubic per corner from (0, reach.y) to (reach.x, 0) in corner-local coordinates (a
// point's distances in from the two edges that meet at the corner), its handles on the edges. A
// shader that draws a rounded shape takes its distances from here, so its corners follow the
// same curve as the cards'. A corner is a vec4: its reaches (x, y) and its handles (z, w).

const float kCornerReachFactor = 1.28;
const float kCornerHandleFactor = 0.32;
const float kCircleHandleFactor = 0.4477152;

// The corner of `radius` in a box of `size`: the radius held to half the shorter side, each reach
// to half its own side, and a held side's handle moved towards a circle's (a capsule's ends; a
// square capsule is a circle).
vec4 continuousCorner(float radius, vec2 size)
{
    float r = max(0.0, min(radius, min(size.x, size.y) * 0.5));
    if (r <= 0.0)
        return vec4(0.0);
    float full = r * kCornerReachFactor;
    vec2 reach = min(vec2(full), size * 0.5);
    vec2 held = clamp((vec2(full) - reach) / (full - r), 0.0, 1.0);
    vec2 handle = mix(vec2(full * kCornerHandleFactor), vec2(r * kCircleHandleFactor), held);
    return vec4(reach, handle);
}

vec2 continuousCornerPoint(float t, vec4 c)
{
    float s = 1.0 - t;
    return vec2(3.0 * s * t * t * c.z + t * t * t * c.x, s * s * s * c.y + 3.0 * s * s * t * c.w);
}

vec2 continuousCornerTangent(float t, vec4 c)
{
    float s = 1.0 - t;
    return vec2(3.0 * t * t * c.x + 3.0 * c.z * (2.0 * s * t - t * t), -3.0 * s * s * c.y + 3.0 * c.w * (s * s - 2.0 * s * t));
}

vec2 continuousCornerBend(float t, vec4 c)
{
    float s = 1.0 - t;
    return vec2(6.0 * t * c.x + 3.0 * c.z * (2.0 * (s - t) - 2.0 * t), 6.0 * s * c.y + 3.0 * c.w * (-2.0 * s - 2.0 * (s - t)));
}

// The signed distance (negative inside) to the edges of the quadrant x >= 0, y >= 0.
float squareCornerDistance(vec2 u)
{
    float inside = min(u.x, u.y);
    return inside >= 0.0 ? -inside : length(min(u, vec2(0.0)));
}

// The signed distance (negative inside) from a corner-local point to the corner's curve.
float continuousCornerDistance(vec2 u, vec4 c)
{
    if (c.x <= 0.0 || c.y <= 0.0)
        return squareCornerDistance(u);
    // The nearest of nine samples, then Newton's steps on the distance's slope.
    float t = 0.0;
    float best = 1e30;
    for (int i = 0; i <= 8; ++i) {
        vec2 e = continuousCornerPoint(float(i) / 8.0, c) - u;
        float dd = dot(e, e);
        if (dd < best) {
            best = dd;
            t = float(i) / 8.0;
        }
    }
    for (int i = 0; i < 4; ++i) {
        vec2 e = continuousCornerPoint(t, c) - u;
        vec2 d1 = continuousCornerTangent(t, c);
        float h = dot(d1, d1) + dot(e, continuousCornerBend(t, c));
        if (h <= 0.0)
            break;
        t = clamp(t - dot(e, d1) / h, 0.0, 1.0);
    }
    vec2 along = continuousCornerTangent(t, c);
    if (dot(along, along) < 1e-12)
        along = vec2(1.0, -1.0);
    vec2 e = u - continuousCornerPoint(t, c);
    float dist = length(e);
    return dot(e, vec2(along.y, -along.x)) > 0.0 ? dist : -dist;
}

// The signed distance (negative inside) from `p` to the card shape filling a box of `size` at
// the origin with corners of `radius`.
float continuousRectDistance(vec2 p, vec2 size, float radius)
{
    vec4 c = continuousCorner(radius, size);
    vec2 u = size * 0.5 - abs(p - size * 0.5);
    if (u.x < c.x && u.y < c.y)
        return continuousCornerDistance(u, c);
    return squareCornerDistance(u);
}
