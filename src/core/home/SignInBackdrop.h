#pragma once

#include "design/Color.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

// The sign-in screen's backdrop: a gradient from the top-left to the bottom-right corner, and the
// accent's light round the centre of the top edge over it. It is opaque, so the window draws it
// without blending.
namespace SignInBackdrop {

inline constexpr double kLightInner = 40; // full light within this radius
inline constexpr double kLightOuter = 520; // no light beyond it
inline constexpr double kLightOpacity = 0.16;

struct Vertex
{
    QPointF at;
    Color color; // opaque
};

// The colour at `p` in an area of `size`: `top` at the top-left corner to `bottom` at the
// bottom-right one, with `accent` laid over it at 0.16 within 40 points of the top edge's centre,
// fading linearly to nothing at 520.
Color colorAt(QPointF p, QSizeF size, Color top, Color bottom, Color accent);

// Triangles (three vertices each) that cover the area of `size` exactly once, coloured by
// `colorAt` at their corners. Colours interpolated linearly across them give the backdrop: they
// are rays from the light's centre, broken where the light's fade starts and ends, so within each
// triangle both the gradient and the light change linearly.
QList<Vertex> triangles(QSizeF size, Color top, Color bottom, Color accent);

} // namespace SignInBackdrop
