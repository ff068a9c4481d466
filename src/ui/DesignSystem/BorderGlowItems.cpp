#include "BorderGlowItems.h"

#include "DesignTokens.h"
#include "ImageBlur.h"
#include "PainterPaths.h"
#include "design/PathGeometry.h"

#include <QConicalGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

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

// The cone as Qt's conical gradient: Qt turns counter-clockwise on screen, so locations mirror.
QConicalGradient coneGradient(QPointF centre, double cursorAngle, const BorderGlow::ConeStops &stops)
{
    double start = std::fmod(-BorderGlow::coneStartAngle(cursorAngle), 360.0);
    if (start < 0)
        start += 360;
    QConicalGradient g(centre, start);
    QGradientStops qs;
    for (auto it = stops.crbegin(); it != stops.crend(); ++it)
        qs.append({std::clamp(1 - it->location, 0.0, 1.0), QColor::fromRgbF(0, 0, 0, float(it->alpha))});
    std::stable_sort(qs.begin(), qs.end(), [](const QGradientStop &a, const QGradientStop &b) { return a.first < b.first; });
    g.setStops(qs);
    return g;
}

void maskWithCone(QImage &img, QPointF centre, double angle, const BorderGlow::ConeStops &stops)
{
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.fillRect(img.rect(), coneGradient(centre * img.devicePixelRatio() / img.devicePixelRatio(), angle, stops));
}

QImage blank(QSizeF size)
{
    QImage img(std::max(1, int(std::ceil(size.width()))), std::max(1, int(std::ceil(size.height()))),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}
} // namespace

BorderGlowLayer::BorderGlowLayer(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void BorderGlowLayer::setTracker(BorderGlowTracker *t)
{
    if (t == m_tracker)
        return;
    if (m_tracker)
        disconnect(m_tracker, nullptr, this, nullptr);
    m_tracker = t;
    if (m_tracker)
        connect(m_tracker, &BorderGlowTracker::changed, this, [this] { update(); });
    emit trackerChanged();
    update();
}

void BorderGlowLayer::setAccent(const QColor &c)
{
    if (c == m_accent)
        return;
    m_accent = c;
    emit accentChanged();
    update();
}

void BorderGlowLayer::setIsProminent(bool on)
{
    if (on == m_isProminent)
        return;
    m_isProminent = on;
    emit accentChanged();
    update();
}

void BorderGlowLayer::setFront(bool on)
{
    if (on == m_front)
        return;
    m_front = on;
    emit accentChanged();
    update();
}

void BorderGlowLayer::setHoverOpacity(double v)
{
    if (v == m_hoverOpacity)
        return;
    m_hoverOpacity = v;
    emit hoverOpacityChanged();
    update();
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

const QImage &BorderGlowLayer::cachedMesh(QSizeF size)
{
    const QString key = QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(m_accent.name(QColor::HexArgb));
    if (key != m_meshKey) {
        const Color accent = fromQColor(m_accent);
        QList<QColor> colors;
        for (const Color &c : BorderGlow::meshColors(accent))
            colors.append(toQColor(c));
        m_mesh = meshImage(size, colors);
        m_meshKey = key;
    }
    return m_mesh;
}

const QImage &BorderGlowLayer::cachedHalo(QSizeF size, double radius)
{
    const QString key = QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(m_accent.name(QColor::HexArgb));
    if (key != m_haloKey) {
        m_halo = haloImage(size, radius, toQColor(BorderGlow::glowColor(fromQColor(m_accent))));
        m_haloKey = key;
    }
    return m_halo;
}

const QImage &BorderGlowLayer::cachedShadow(QSizeF size, double radius)
{
    const QString key = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    if (key != m_shadowKey) {
        const double m = BorderGlow::glowRadius;
        const QPainterPath shape = buttonShape(QRectF(m, m, size.width(), size.height()), radius);
        QImage out = blank(size + QSizeF(2 * m, 2 * m));
        // Two drop shadows: black 0.2 blur 4 down 2, black 0.15 blur 16 down 8.
        for (auto [alpha, blur, dy] : {std::tuple{0.2, 4.0, 2.0}, std::tuple{0.15, 16.0, 8.0}}) {
            QImage s = blank(out.size());
            {
                QPainter p(&s);
                p.setRenderHint(QPainter::Antialiasing);
                p.fillPath(shape.translated(0, dy), QColor::fromRgbF(0, 0, 0, float(alpha)));
            }
            QPainter p(&out);
            p.drawImage(0, 0, ImageBlur::blurred(s, blur));
        }
        m_shadow = out;
        m_shadowKey = key;
    }
    return m_shadow;
}

void BorderGlowLayer::paint(QPainter *painter)
{
    const double m = BorderGlow::glowRadius;
    const QSizeF size(width() - 2 * m, height() - 2 * m);
    if (size.width() <= 0 || size.height() <= 0)
        return;
    const QRectF button(m, m, size.width(), size.height());
    const double radius = BorderGlow::cornerRadius(size);
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_front)
        paintFront(painter, button, radius);
    else
        paintBack(painter, button, radius);
}

void BorderGlowLayer::paintBack(QPainter *p, const QRectF &button, double radius)
{
    const QPainterPath shape = buttonShape(button, radius);
    // The shadows are cast by the whole group; the shape's own fill covers their inside.
    p->drawImage(0, 0, cachedShadow(button.size(), radius));
    p->fillPath(shape, toQColor(BorderGlow::backgroundColor));
    QColor wash = m_accent;
    wash.setAlphaF(float(m_accent.alphaF() * BorderGlow::accentWashOpacity(m_isProminent)));
    p->fillPath(shape, wash);

    if (!m_tracker || m_hoverOpacity <= 0)
        return;
    const double strength = m_tracker->innerFade() * BorderGlow::fillOpacity * m_hoverOpacity;
    if (strength <= 0)
        return;
    // The mesh towards the edges: masked by a radial gradient clear at the centre.
    QImage mesh = cachedMesh(button.size());
    {
        QPainter mp(&mesh);
        mp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QRadialGradient g(QPointF(button.width() / 2, button.height() / 2),
                          std::max(button.width(), button.height()) / 2);
        g.setColorAt(0, Qt::transparent);
        g.setColorAt(1, Qt::black);
        mp.fillRect(mesh.rect(), g);
    }
    p->save();
    p->setClipPath(shape);
    p->setOpacity(strength);
    p->setCompositionMode(QPainter::CompositionMode_SoftLight);
    p->drawImage(button.topLeft(), mesh);
    p->restore();
}

void BorderGlowLayer::paintFront(QPainter *p, const QRectF &button, double radius)
{
    // Hairline, 1 point inside the outline.
    p->setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.15f), 1));
    p->setBrush(Qt::NoBrush);
    p->drawPath(buttonShape(button.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, radius - 0.5)));

    if (!m_tracker || m_hoverOpacity <= 0)
        return;
    const double angle = m_tracker->cursorAngle();
    const double inner = m_tracker->innerFade() * m_hoverOpacity;
    if (inner > 0) {
        QImage ring = cachedMesh(button.size());
        {
            QPainter rp(&ring);
            rp.setRenderHint(QPainter::Antialiasing);
            rp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            QImage band = blank(button.size());
            {
                QPainter bp(&band);
                bp.setRenderHint(QPainter::Antialiasing);
                bp.setPen(QPen(Qt::black, 1));
                bp.drawPath(buttonShape(QRectF(0.5, 0.5, button.width() - 1, button.height() - 1),
                                        std::max(0.0, radius - 0.5)));
            }
            rp.drawImage(0, 0, band);
        }
        maskWithCone(ring, QPointF(button.width() / 2, button.height() / 2), angle,
                     BorderGlow::borderConeStops(BorderGlow::coneSpread));
        p->setOpacity(inner);
        p->drawImage(button.topLeft(), ring);
    }
    const double outer = m_tracker->outerFade() * m_hoverOpacity;
    if (outer > 0) {
        QImage halo = cachedHalo(button.size(), radius);
        maskWithCone(halo, QPointF(halo.width() / 2.0, halo.height() / 2.0), angle, BorderGlow::glowConeStops());
        p->setOpacity(outer);
        p->setCompositionMode(QPainter::CompositionMode_Plus);
        p->drawImage(0, 0, halo);
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    p->setOpacity(1);
}
