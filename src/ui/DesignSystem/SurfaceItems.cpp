/*
 * Draws the surfaces of the interface as Qt Quick items: cards, a traced outline, a rim of light,
 * soft shadows, a glass knob and a logo. The card gives the scene graph a mesh of coloured
 * triangles, or a picture under the software renderer, while the others paint through QPainter.
 * Setters store a value, signal the change and ask for an update; the drawing happens later, from
 * the stored values. Apart from the logo, the outlines come from one continuous rounded rectangle,
 * so layers of the same size and radius line up.
 */
#include "SurfaceItems.h"

#include "ImageBlur.h"
#include "PainterPaths.h"
#include "SarvelLogoImage.h"
#include "design/PathGeometry.h"
#include "design/ShapeMesh.h"

#include <QLinearGradient>
#include <algorithm>
#include <QPainter>
#include <QRadialGradient>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGVertexColorMaterial>

namespace {
// A negative radius counts as zero, so callers can pass the radius of an inset shape unchecked: a
// radius of 0 inset by 0.5 arrives as -0.5 and gives square corners.
QPainterPath cardShape(const QRectF &r, double radius)
{
    return PainterPaths::toPainterPath(PathGeometry::continuousRoundedRect(r, std::max(0.0, radius)));
}
} // namespace

CardShape::CardShape(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph would not call updatePaintNode for the item.
    setFlag(ItemHasContents);
}

void CardShape::changedLook()
{
    emit changed();
    update();
}

void CardShape::setRadius(double r)
{
    if (qFuzzyCompare(r, m_radius))
        return;
    m_radius = r;
    changedLook();
}

void CardShape::setColor(const QColor &c)
{
    if (c == m_color)
        return;
    m_color = c;
    changedLook();
}

void CardShape::setBottomColor(const QColor &c)
{
    if (c == m_bottomColor)
        return;
    m_bottomColor = c;
    changedLook();
}

void CardShape::setBorderInside(bool inside)
{
    if (inside == m_borderInside)
        return;
    m_borderInside = inside;
    changedLook();
}

// The fill at y in the item's coordinates, from m_color at the top to m_bottomColor at the bottom.
// Without a valid bottom colour the fill is flat, and a height of zero returns early, before the
// division. A y outside the item takes the colour of the nearer end.
QColor CardShape::fillAt(double y) const
{
    if (!m_bottomColor.isValid() || height() <= 0)
        return m_color;
    const float f = float(std::clamp(y / height(), 0.0, 1.0));
    const auto mix = [f](float a, float b) { return a + (b - a) * f; };
    // Mixed premultiplied, as the scene graph blends the vertices' colours.
    const float a = mix(m_color.alphaF(), m_bottomColor.alphaF());
    // Nothing to show here, and the division below would be by zero.
    if (a <= 0)
        return Qt::transparent;
    // QColor holds colours that are not premultiplied, so the mix is divided by its alpha again.
    // Halfway from opaque white to transparent black, a is 0.5 and red is 0.5 / 0.5 = 1: white at
    // half strength, not grey.
    return QColor::fromRgbF(mix(m_color.redF() * m_color.alphaF(), m_bottomColor.redF() * m_bottomColor.alphaF()) / a,
                            mix(m_color.greenF() * m_color.alphaF(), m_bottomColor.greenF() * m_bottomColor.alphaF()) / a,
                            mix(m_color.blueF() * m_color.alphaF(), m_bottomColor.blueF() * m_bottomColor.alphaF()) / a, a);
}

void CardShape::setBorderColor(const QColor &c)
{
    if (c == m_borderColor)
        return;
    m_borderColor = c;
    changedLook();
}

void CardShape::setBorderWidth(double w)
{
    if (qFuzzyCompare(w, m_borderWidth))
        return;
    m_borderWidth = w;
    changedLook();
}

void CardShape::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The drawing is in the item's own coordinates, so a move alone needs no new one.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

// Returns the node to show, or null once the old one is deleted. The casts of `old` rely on the
// window keeping its renderer, since the two branches make different node types.
QSGNode *CardShape::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // The software renderer draws no geometry of its own: there the shape is a picture.
    if (window() && window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        const qreal dpr = window()->effectiveDevicePixelRatio();
        // One spare pixel on each side leaves room for the smoothed edge. At a width of 100 and a
        // ratio of 2 the picture is 202 pixels wide; the shape is painted one pixel in, and the
        // node's rectangle runs from -0.5 to 100.5, which puts the shape back at 0.
        const QSize size(int(std::ceil(width() * dpr)) + 2, int(std::ceil(height() * dpr)) + 2);
        if (width() <= 0 || height() <= 0 || (!fills() && (m_borderWidth <= 0 || m_borderColor.alpha() == 0))) {
            delete old;
            return nullptr;
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(dpr, dpr);
            p.translate(1 / dpr, 1 / dpr);
            const QPainterPath shape = cardShape(QRectF(0, 0, width(), height()), m_radius);
            if (fills()) {
                QLinearGradient shade(0, 0, 0, height());
                shade.setColorAt(0, fillAt(0));
                shade.setColorAt(1, fillAt(height()));
                p.fillPath(shape, shade);
            }
            if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
                if (m_borderInside) {
                    // Half of a band twice as wide, the half inside the shape.
                    p.setClipPath(shape);
                    p.strokePath(shape, QPen(m_borderColor, 2 * m_borderWidth));
                } else {
                    p.strokePath(shape, QPen(m_borderColor, m_borderWidth));
                }
            }
        }
        auto *node = static_cast<QSGImageNode *>(old);
        if (!node) {
            node = window()->createImageNode();
            // A new texture is made on each pass and nothing else here keeps it, so the node has
            // to own it.
            node->setOwnsTexture(true);
        }
        node->setTexture(window()->createTextureFromImage(image));
        node->setRect(QRectF(-1 / dpr, -1 / dpr, size.width() / dpr, size.height() / dpr));
        return node;
    }
    // One list holds fill and border, to be drawn in a single call. The border is appended last so
    // that its triangles cover the fill.
    QList<std::pair<ShapeMesh::Vertex, QColor>> vertices;
    if (width() > 0 && height() > 0) {
        const auto outline =
            PathGeometry::flatten(PathGeometry::continuousRoundedRect(QRectF(0, 0, width(), height()), std::max(0.0, m_radius)));
        if (!outline.isEmpty()) {
            if (fills())
                for (const ShapeMesh::Vertex &v : ShapeMesh::fill(outline.first()))
                    vertices.append({v, fillAt(v.y)});
            // The offset moves the middle of the band. An inside border 4 wide gets -2, so its
            // outer edge lies on the outline; with 0 the band straddles the outline, half on each
            // side.
            if (m_borderWidth > 0 && m_borderColor.alpha() > 0)
                for (const ShapeMesh::Vertex &v :
                     ShapeMesh::stroke(outline.first(), m_borderWidth, m_borderInside ? -m_borderWidth / 2 : 0))
                    vertices.append({v, m_borderColor});
        }
    }
    if (vertices.isEmpty()) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGGeometryNode *>(old);
    if (!node) {
        node = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
        // The vertices come as separate triangles; the default mode is a strip, which would join
        // them up.
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        // With this flag and the one for the material, both are deleted along with the node.
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    QSGGeometry *geometry = node->geometry();
    geometry->allocate(int(vertices.size()));
    QSGGeometry::ColoredPoint2D *points = geometry->vertexDataAsColoredPoint2D();
    for (qsizetype i = 0; i < vertices.size(); ++i) {
        const auto &[v, c] = vertices[i];
        // Premultiplied, with the pixel's share of the shape.
        const float a = float(c.alphaF()) * v.coverage;
        // For white of alpha 0.5 at a vertex with coverage 0.5, a is 0.25 and all four bytes
        // become 64.
        points[i].set(v.x, v.y, uchar(qRound(c.redF() * a * 255)), uchar(qRound(c.greenF() * a * 255)),
                      uchar(qRound(c.blueF() * a * 255)), uchar(qRound(a * 255)));
    }
    // The vertices are rewritten in place, which the renderer does not notice until the node is
    // marked.
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

TracedOutline::TracedOutline(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void TracedOutline::setProgress(double p)
{
    if (p == m_progress)
        return;
    m_progress = p;
    emit changed();
    update();
}

void TracedOutline::setColor(const QColor &c)
{
    m_color = c;
    emit changed();
    update();
}

void TracedOutline::setCornerRadius(double r)
{
    m_radius = r;
    emit changed();
    update();
}

void TracedOutline::paint(QPainter *p)
{
    if (m_progress <= 0 || width() <= 0 || height() <= 0)
        return;
    // The trace starts at the top edge's left end and runs clockwise.
    const auto lines = PathGeometry::flatten(PathGeometry::continuousRoundedRect(QRectF(0, 0, width(), height()), m_radius));
    p->setRenderHint(QPainter::Antialiasing);
    // A flat cap ends the line where the trace ends; a square or round one would run half a line
    // width ahead of the progress.
    QPen pen(m_color, m_lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    p->setPen(pen);
    p->drawPath(PainterPaths::toPainterPath(PathGeometry::trimmed(lines, 0, m_progress)));
}

GlassRimLight::GlassRimLight(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void GlassRimLight::setCornerRadius(double r)
{
    m_radius = r;
    emit changed();
    update();
}

// Strokes a line one unit wide along the edge, bright at the top left and bottom right corners and
// fading out between them and a faint middle stretch.
void GlassRimLight::paint(QPainter *p)
{
    if (width() <= 1 || height() <= 1)
        return;
    QLinearGradient g(0, 0, width(), height());
    auto white = [](double a) { return QColor::fromRgbF(1, 1, 1, float(a)); };
    g.setColorAt(0, white(0.42));
    // QPainter blends gradient stops premultiplied by default, so white fades to this transparent
    // black without turning grey.
    g.setColorAt(0.22, Qt::transparent);
    g.setColorAt(0.45, white(0.08));
    g.setColorAt(0.6, white(0.08));
    g.setColorAt(0.88, Qt::transparent);
    g.setColorAt(1.0, white(0.42));
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(QBrush(g), 1));
    p->setBrush(Qt::NoBrush);
    // Half a unit in, the whole width of the line lies within the item. The radius shrinks by the
    // same amount to keep the corners parallel to the edge.
    p->drawPath(cardShape(QRectF(0.5, 0.5, width() - 1, height() - 1), m_radius - 0.5));
}

SoftShadow::SoftShadow(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void SoftShadow::setCornerRadius(double r)
{
    m_radius = r;
    emit changed();
    update();
}

void SoftShadow::setLayers(const QVariantList &l)
{
    m_layers = l;
    emit changed();
    update();
}

// Blurring is costly, so the finished picture is kept in m_image and drawn again for as long as
// the key stays the same.
void SoftShadow::paint(QPainter *p)
{
    const QSize size(int(std::ceil(width())), int(std::ceil(height())));
    if (size.isEmpty())
        return;
    const QString key = QStringLiteral("%1x%2 %3 %4").arg(size.width()).arg(size.height()).arg(m_radius).arg(m_layers.size());
    if (key != m_key) {
        QImage out(size, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        // The item is larger than the shape it shades, and the margin is the room the blur spreads
        // into: a width of 140 with a margin of 20 leaves a shape 100 wide.
        const QRectF shape(m_margin, m_margin, width() - 2 * m_margin, height() - 2 * m_margin);
        for (const QVariant &v : m_layers) {
            const QVariantMap layer = v.toMap();
            // Each layer has its own offset, opacity and blur, so it is painted and blurred alone,
            // then laid over the earlier ones in list order. A value missing from the map reads as
            // 0, so a layer without an opacity adds nothing visible.
            QImage s(size, QImage::Format_ARGB32_Premultiplied);
            s.fill(Qt::transparent);
            {
                QPainter sp(&s);
                sp.setRenderHint(QPainter::Antialiasing);
                sp.fillPath(cardShape(shape.translated(0, layer.value(QStringLiteral("y")).toDouble()), m_radius),
                            QColor::fromRgbF(0, 0, 0, layer.value(QStringLiteral("opacity")).toFloat()));
            }
            QPainter op(&out);
            op.drawImage(0, 0, ImageBlur::blurred(s, layer.value(QStringLiteral("blur")).toDouble()));
        }
        m_image = out;
        m_key = key;
    }
    p->drawImage(0, 0, m_image);
}

GlassKnob::GlassKnob(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

// Paints from back to front: shadow, pearl body, light edge, then a dark edge that grows towards
// the bottom. The margin around the knob leaves room for the shadow.
void GlassKnob::paint(QPainter *p)
{
    const double m = margin();
    const QRectF knob(m, m, width() - 2 * m, height() - 2 * m);
    if (knob.width() <= 0 || knob.height() <= 0)
        return;
    const double r = knob.height() / 2;
    p->setRenderHint(QPainter::Antialiasing);
    // Shadow: black 0.3, blur 9, 7 down.
    {
        QImage s(int(std::ceil(width())), int(std::ceil(height())), QImage::Format_ARGB32_Premultiplied);
        s.fill(Qt::transparent);
        QPainter sp(&s);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.fillPath(cardShape(knob.translated(0, 7), r), QColor::fromRgbF(0, 0, 0, 0.3f));
        // The painter has to finish with the image before the blur reads it.
        sp.end();
        p->drawImage(0, 0, ImageBlur::blurred(s, 9));
    }
    const QPainterPath shape = cardShape(knob, r);
    // The highlight sits up and to the left: in a knob 60 by 40, it is 18 across and 8 down. Its
    // radius stays 32 whatever the knob's size, and beyond it the last stop's colour carries on.
    QRadialGradient pearl(knob.left() + 0.3 * knob.width(), knob.top() + 0.2 * knob.height(), 32);
    pearl.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.97f));
    pearl.setColorAt(0.55, QColor::fromRgbF(1, 1, 1, 0.8f));
    pearl.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.62f));
    p->fillPath(shape, pearl);
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.7f), 1));
    p->drawPath(cardShape(knob.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5));
    QLinearGradient shade(0, knob.top(), 0, knob.bottom());
    shade.setColorAt(0, Qt::transparent);
    shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.1f));
    p->setPen(QPen(QBrush(shade), 2));
    // The pen is 2 wide, so an inset of 1 keeps the band inside the knob's edge.
    p->drawPath(cardShape(knob.adjusted(1, 1, -1, -1), r - 1));
}

MenuBarLogo::MenuBarLogo(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // A property that announces itself through `changed` is repainted without a call to update()
    // of its own.
    connect(this, &MenuBarLogo::changed, this, [this] { update(); });
}

void MenuBarLogo::paint(QPainter *p)
{
    // The shorter side sets the logo's size: an item 24 by 18 asks for 18.
    SarvelLogo::paintMenuBarLogo(*p, std::min(width(), height()), m_open, m_color);
}
