// The continuous-curvature corner, as ContinuousCorner (src/core/design) draws it for every card
// shape: one cubic per corner from (0, reach) to (reach, 0) in corner-local coordinates (a
// point's distances in from the two edges that meet at the corner), its handles on the edges at
// 0.32 of the reach. A shader that draws a rounded shape takes its distances from here, so its
// corners follow the same curve as the cards'.

const float kCornerReachFactor = 1.28;
const float kCornerHandleFactor = 0.32;

// How far from the corner the curve leaves the edges of a box of `size`.
float continuousCornerReach(float radius, vec2 size)
{
    return max(0.0, min(max(radius, 0.0) * kCornerReachFactor, min(size.x, size.y) * 0.5));
}

vec2 continuousCornerPoint(float t, float d, float k)
{
    float s = 1.0 - t;
    return vec2(3.0 * s * t * t * k + t * t * t * d, 3.0 * s * s * t * k + s * s * s * d);
}

vec2 continuousCornerTangent(float t, float d, float k)
{
    float s = 1.0 - t;
    return vec2(3.0 * t * t * d + 3.0 * k * (2.0 * s * t - t * t), -3.0 * s * s * d + 3.0 * k * (s * s - 2.0 * s * t));
}

vec2 continuousCornerBend(float t, float d, float k)
{
    float s = 1.0 - t;
    return vec2(6.0 * t * d + 3.0 * k * (2.0 * (s - t) - 2.0 * t), 6.0 * s * d + 3.0 * k * (-2.0 * s - 2.0 * (s - t)));
}

// The signed distance (negative inside) to the edges of the quadrant x >= 0, y >= 0.
float squareCornerDistance(vec2 u)
{
    float inside = min(u.x, u.y);
    return inside >= 0.0 ? -inside : length(min(u, vec2(0.0)));
}

// The signed distance (negative inside) from a corner-local point to the corner's curve.
float continuousCornerDistance(vec2 u, float d)
{
    if (d <= 0.0)
        return squareCornerDistance(u);
    float k = d * kCornerHandleFactor;
    // The nearest of nine samples, then Newton's steps on the distance's slope.
    float t = 0.0;
    float best = 1e30;
    for (int i = 0; i <= 8; ++i) {
        vec2 e = continuousCornerPoint(float(i) / 8.0, d, k) - u;
        float dd = dot(e, e);
        if (dd < best) {
            best = dd;
            t = float(i) / 8.0;
        }
    }
    for (int i = 0; i < 4; ++i) {
        vec2 e = continuousCornerPoint(t, d, k) - u;
        vec2 d1 = continuousCornerTangent(t, d, k);
        float h = dot(d1, d1) + dot(e, continuousCornerBend(t, d, k));
        if (h <= 0.0)
            break;
        t = clamp(t - dot(e, d1) / h, 0.0, 1.0);
    }
    vec2 along = continuousCornerTangent(t, d, k);
    if (dot(along, along) < 1e-12)
        along = vec2(1.0, -1.0);
    vec2 e = u - continuousCornerPoint(t, d, k);
    float dist = length(e);
    return dot(e, vec2(along.y, -along.x)) > 0.0 ? dist : -dist;
}

// The signed distance (negative inside) from `p` to the card shape filling a box of `size` at
// the origin with corners of `radius`.
float continuousRectDistance(vec2 p, vec2 size, float radius)
{
    float d = continuousCornerReach(radius, size);
    vec2 u = size * 0.5 - abs(p - size * 0.5);
    if (u.x < d && u.y < d)
        return continuousCornerDistance(u, d);
    return squareCornerDistance(u);
}
