#include "ShackleShape.h"

#include "PainterPaths.h"
#include "design/PathGeometry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

ShackleShape::ShackleShape(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    connect(this, &ShackleShape::changed, this, [this] { update(); });
}

QRectF ShackleShape::frame() const
{
    const double o = overhang();
    return QRectF(o, o, width() - 2 * o, height() - 2 * o);
}

void ShackleShape::paint(QPainter *painter)
{
    const QRectF f = frame();
    if (f.width() <= 0 || f.height() <= 0)
        return;
    QLinearGradient shade(0, f.top(), 0, f.bottom());
    shade.setColorAt(0, m_top);
    shade.setColorAt(1, m_bottom);
    QPen pen(QBrush(shade), m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->strokePath(PainterPaths::toPainterPath(PathGeometry::shackle(f)), pen);
}
