#include "QrCodeImage.h"

#include <QPainter>
#include <QSvgRenderer>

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

void QrCodeImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(QRectF(0, 0, width(), height()), m_image);
}
