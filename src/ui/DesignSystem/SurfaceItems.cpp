#include "SurfaceItems.h"

#include "ImageBlur.h"
#include "PainterPaths.h"
#include "SarvelLogoImage.h"
#include "design/PathGeometry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace {
QPainterPath cardShape(const QRectF &r, double radius)
{
    return PainterPaths::toPainterPath(PathGeometry::continuousRoundedRect(r, std::max(0.0, radius)));
}
} // namespace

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

void GlassRimLight::paint(QPainter *p)
{
    if (width() <= 1 || height() <= 1)
        return;
    QLinearGradient g(0, 0, width(), height());
    auto white = [](double a) { return QColor::fromRgbF(1, 1, 1, float(a)); };
    g.setColorAt(0, white(0.42));
    g.setColorAt(0.22, Qt::transparent);
    g.setColorAt(0.45, white(0.08));
    g.setColorAt(0.6, white(0.08));
    g.setColorAt(0.88, Qt::transparent);
    g.setColorAt(1.0, white(0.42));
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(QBrush(g), 1));
    p->setBrush(Qt::NoBrush);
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

void SoftShadow::paint(QPainter *p)
{
    const QSize size(int(std::ceil(width())), int(std::ceil(height())));
    if (size.isEmpty())
        return;
    const QString key = QStringLiteral("%1x%2 %3 %4").arg(size.width()).arg(size.height()).arg(m_radius).arg(m_layers.size());
    if (key != m_key) {
        QImage out(size, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        const QRectF shape(m_margin, m_margin, width() - 2 * m_margin, height() - 2 * m_margin);
        for (const QVariant &v : m_layers) {
            const QVariantMap layer = v.toMap();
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
        sp.end();
        p->drawImage(0, 0, ImageBlur::blurred(s, 9));
    }
    const QPainterPath shape = cardShape(knob, r);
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
    p->drawPath(cardShape(knob.adjusted(1, 1, -1, -1), r - 1));
}

MenuBarLogo::MenuBarLogo(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &MenuBarLogo::changed, this, [this] { update(); });
}

void MenuBarLogo::paint(QPainter *p)
{
    SarvelLogo::paintMenuBarLogo(*p, std::min(width(), height()), m_open, m_color);
}
