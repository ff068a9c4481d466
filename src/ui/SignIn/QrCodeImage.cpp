#include "QrCodeImage.h"

#include "PainterPaths.h"
#include "design/PathGeometry.h"

#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>

QrCodeImage::QrCodeImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    setSmooth(false);
}

void QrCodeImage::setDocument(const QByteArray &document)
{
    if (document == m_document)
        return;
    m_document = document;
    m_image = QImage();
    QSvgRenderer renderer(document);
    if (renderer.isValid() && !renderer.defaultSize().isEmpty()) {
        // Drawn once at the document's own size; scaling up then keeps the modules square.
        m_image = QImage(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::white);
        QPainter p(&m_image);
        renderer.render(&p);
    }
    emit documentChanged();
    update();
}

void QrCodeImage::setCornerRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_cornerRadius))
        return;
    m_cornerRadius = radius;
    emit cornerRadiusChanged();
    update();
}

void QrCodeImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QSize size(qMax(1, qRound(width())), qMax(1, qRound(height())));
    // Scaled first without smoothing, then laid as the fill of the rounded shape, so the corners
    // are antialiased and the modules stay sharp.
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRect(QPoint(0, 0), size), m_image);
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(picture));
    painter->drawPath(PainterPaths::toPainterPath(
        PathGeometry::continuousRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), std::max<qreal>(0, m_cornerRadius))));
}
