#include "BorderGlowItems.h"

#include "DesignTokens.h"
#include "ImageBlur.h"
#include "PainterPaths.h"
#include "design/PathGeometry.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <tuple>

void BorderGlowTracker::setWidth(double w)
{
    if (w == m_state.size.width())
        return;
    m_state.size.setWidth(w);
    emit changed();
}

void BorderGlowTracker::setHeight(double h)
{
    if (h == m_state.size.height())
        return;
    m_state.size.setHeight(h);
    emit changed();
}

void BorderGlowTracker::setIsHovering(bool on)
{
    if (on == m_state.isHovering)
        return;
    m_state.isHovering = on;
    emit changed();
}

void BorderGlowTracker::updatePointer(double x, double y)
{
    const BorderGlow::PointerState before = m_state;
    BorderGlow::updatePointer(m_state, {x, y});
    if (before.edgeProximity != m_state.edgeProximity || before.cursorAngle != m_state.cursorAngle)
        emit changed();
}

namespace {
QPainterPath buttonShape(const QRectF &r, double radius)
{
    return PainterPaths::toPainterPath(PathGeometry::continuousRoundedRect(r, radius));
}

QImage blank(QSizeF size)
{
    QImage img(std::max(1, int(std::ceil(size.width()))), std::max(1, int(std::ceil(size.height()))),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}
} // namespace

BorderGlowLayer::BorderGlowLayer(QQuickItem *parent) : StillPicture(parent)
{}

void BorderGlowLayer::setPart(Part p)
{
    if (p == m_part)
        return;
    m_part = p;
    emit partChanged();
    repaint();
}

void BorderGlowLayer::setAccent(const QColor &c)
{
    if (c == m_accent)
        return;
    m_accent = c;
    emit accentChanged();
    if (usesAccent())
        repaint();
}

void BorderGlowLayer::setIsProminent(bool on)
{
    if (on == m_isProminent)
        return;
    m_isProminent = on;
    emit accentChanged();
    if (m_part == Plate || m_part == EdgeLight)
        repaint();
}

BorderGlow::ConeStops BorderGlowLayer::stops() const
{
    BorderGlow::ConeStops s = m_part == Halo ? BorderGlow::glowConeStops() : BorderGlow::borderConeStops(BorderGlow::coneSpread);
    // The shader takes exactly six stops; both lists have six.
    while (s.size() < 6)
        s.append(s.isEmpty() ? BorderGlow::ConeStop{1, 0} : s.last());
    s.resize(6);
    return s;
}

QVector4D BorderGlowLayer::stopLocations() const
{
    const auto s = stops();
    return QVector4D(float(s[0].location), float(s[1].location), float(s[2].location), float(s[3].location));
}

QVector2D BorderGlowLayer::stopLocationsEnd() const
{
    const auto s = stops();
    return QVector2D(float(s[4].location), float(s[5].location));
}

QVector4D BorderGlowLayer::stopAlphas() const
{
    const auto s = stops();
    return QVector4D(float(s[0].alpha), float(s[1].alpha), float(s[2].alpha), float(s[3].alpha));
}

QVector2D BorderGlowLayer::stopAlphasEnd() const
{
    const auto s = stops();
    return QVector2D(float(s[4].alpha), float(s[5].alpha));
}

QImage BorderGlowLayer::meshImage(QSizeF size, const QList<QColor> &colors)
{
    QImage img = blank(size);
    if (colors.isEmpty())
        return img;
    const double w = size.width(), h = size.height();
    QPainter p(&img);
    p.fillRect(img.rect(), colors[0]);
    for (const auto &spot : BorderGlow::meshSpots()) {
        const QColor c = colors[std::min<qsizetype>(spot.colorIndex, colors.size() - 1)];
        const QPointF at(spot.position.x() * w, spot.position.y() * h);
        QRadialGradient g(at, BorderGlow::meshSpotRadius(spot.position, size));
        QColor edge = c;
        edge.setAlphaF(0);
        g.setColorAt(0, c);
        g.setColorAt(1, edge);
        p.fillRect(img.rect(), g);
    }
    return img;
}

QImage BorderGlowLayer::haloImage(QSizeF size, double radius, const QColor &glow)
{
    const double m = BorderGlow::glowRadius;
    const QRectF button(m, m, size.width(), size.height());
    const QPainterPath shape = buttonShape(button, radius);
    QImage out = blank(size + QSizeF(2 * m, 2 * m));
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(glow, 1));
        p.setOpacity(std::min(1.0, BorderGlow::glowIntensity));
        p.drawPath(shape);
    }
    for (const auto &layer : BorderGlow::haloLayers()) {
        QImage stroke = blank(out.size());
        {
            QPainter p(&stroke);
            p.setRenderHint(QPainter::Antialiasing);
            QColor c = glow;
            c.setAlphaF(float(std::min(1.0, layer.alpha * BorderGlow::glowIntensity) * glow.alphaF()));
            p.setPen(QPen(c, 2));
            p.drawPath(shape);
        }
        QPainter p(&out);
        p.drawImage(0, 0, ImageBlur::blurred(stroke, layer.size / 2));
    }
    return out;
}

QList<QColor> BorderGlowLayer::meshColors() const
{
    QList<QColor> colors;
    for (const Color &c : BorderGlow::meshColors(fromQColor(m_accent)))
        colors.append(toQColor(c));
    return colors;
}

void BorderGlowLayer::paintPicture(QPainter *painter)
{
    const double m = hasMargin() ? BorderGlow::glowRadius : 0;
    const QSizeF size(width() - 2 * m, height() - 2 * m);
    if (size.width() <= 0 || size.height() <= 0)
        return;
    const QRectF button(m, m, size.width(), size.height());
    const double radius = BorderGlow::cornerRadius(size);
    painter->setRenderHint(QPainter::Antialiasing);
    switch (m_part) {
    case Plate:
        paintPlate(painter, button, radius);
        break;
    case EdgeLight:
        paintEdgeLight(painter, button, radius);
        break;
    case Hairline:
        paintHairline(painter, button, radius);
        break;
    case Ring:
        paintRing(painter, button, radius);
        break;
    case Halo:
        paintHalo(painter, button, radius);
        break;
    }
}

void BorderGlowLayer::paintPlate(QPainter *p, const QRectF &button, double radius)
{
    const double m = BorderGlow::glowRadius;
    const QPainterPath shape = buttonShape(button, radius);
    // Two drop shadows: black 0.2 blur 4 down 2, black 0.15 blur 16 down 8. They are cast by the
    // whole group; the shape's own fill covers their inside.
    const QSizeF size = button.size();
    const QPainterPath local = buttonShape(QRectF(m, m, size.width(), size.height()), radius);
    for (auto [alpha, blur, dy] : {std::tuple{0.2, 4.0, 2.0}, std::tuple{0.15, 16.0, 8.0}}) {
        QImage s = blank(size + QSizeF(2 * m, 2 * m));
        {
            QPainter sp(&s);
            sp.setRenderHint(QPainter::Antialiasing);
            sp.fillPath(local.translated(0, dy), QColor::fromRgbF(0, 0, 0, float(alpha)));
        }
        p->drawImage(button.topLeft() - QPointF(m, m), ImageBlur::blurred(s, blur));
    }
    p->fillPath(shape, toQColor(BorderGlow::backgroundColor));
    QColor wash = m_accent;
    wash.setAlphaF(float(m_accent.alphaF() * BorderGlow::accentWashOpacity(m_isProminent)));
    p->fillPath(shape, wash);
}

void BorderGlowLayer::paintEdgeLight(QPainter *p, const QRectF &button, double radius)
{
    // The plate as Plate draws it inside the outline, with the mesh soft-lit into it at full
    // strength. Laid over the plate at opacity s, it gives the plate soft-lit at strength s.
    const QPainterPath shape = buttonShape(button, radius);
    p->fillPath(shape, toQColor(BorderGlow::backgroundColor));
    QColor wash = m_accent;
    wash.setAlphaF(float(m_accent.alphaF() * BorderGlow::accentWashOpacity(m_isProminent)));
    p->fillPath(shape, wash);

    // The mesh towards the edges: masked by a radial gradient clear at the centre.
    QImage mesh = meshImage(button.size(), meshColors());
    {
        QPainter mp(&mesh);
        mp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QRadialGradient g(QPointF(button.width() / 2, button.height() / 2), std::max(button.width(), button.height()) / 2);
        g.setColorAt(0, Qt::transparent);
        g.setColorAt(1, Qt::black);
        mp.fillRect(mesh.rect(), g);
    }
    p->save();
    p->setClipPath(shape);
    p->setCompositionMode(QPainter::CompositionMode_SoftLight);
    p->drawImage(button.topLeft(), mesh);
    p->restore();
}

void BorderGlowLayer::paintHairline(QPainter *p, const QRectF &button, double radius)
{
    // 1 point inside the outline.
    p->setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.15f), 1));
    p->setBrush(Qt::NoBrush);
    p->drawPath(buttonShape(button.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, radius - 0.5)));
}

void BorderGlowLayer::paintRing(QPainter *p, const QRectF &button, double radius)
{
    // The mesh seen through a 1-point stroke just inside the outline.
    QImage ring = meshImage(button.size(), meshColors());
    {
        QImage band = blank(button.size());
        {
            QPainter bp(&band);
            bp.setRenderHint(QPainter::Antialiasing);
            bp.setPen(QPen(Qt::black, 1));
            bp.drawPath(buttonShape(QRectF(0.5, 0.5, button.width() - 1, button.height() - 1), std::max(0.0, radius - 0.5)));
        }
        QPainter rp(&ring);
        rp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        rp.drawImage(0, 0, band);
    }
    p->drawImage(button.topLeft(), ring);
}

void BorderGlowLayer::paintHalo(QPainter *p, const QRectF &button, double radius)
{
    const double m = BorderGlow::glowRadius;
    p->drawImage(button.topLeft() - QPointF(m, m),
                 haloImage(button.size(), radius, toQColor(BorderGlow::glowColor(fromQColor(m_accent)))));
}
