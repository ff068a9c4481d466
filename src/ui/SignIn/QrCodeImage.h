#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// An SVG document (the authenticator QR code) drawn at the item's size without smoothing, so
// every module stays a sharp square, on white and clipped to a rounded rectangle.
class QrCodeImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(bool isValid READ isValid NOTIFY documentChanged)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
public:
    explicit QrCodeImage(QQuickItem *parent = nullptr);
    QByteArray document() const { return m_document; }
    void setDocument(const QByteArray &document);
    bool isValid() const { return !m_image.isNull(); }
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    void paint(QPainter *painter) override;

signals:
    void documentChanged();
    void cornerRadiusChanged();

private:
    QByteArray m_document;
    QImage m_image;
    qreal m_cornerRadius = 0;
};
