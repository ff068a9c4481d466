/*
 * Draws an icon from the bundled SVG resources in one colour. The setters store a value and signal
 * it; paint() then asks the static render() for an image at device resolution, which checks the
 * name, rasterises the SVG and has inkInto() recolour the pixels. The image is made anew on each
 * paint, so nothing has to be invalidated when a property changes.
 */
#include "SymbolIcon.h"

#include <QFile>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

SymbolIcon::SymbolIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_pointSize, m_pointSize);
}

QString SymbolIcon::resourcePath(const QString &name)
{
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

bool SymbolIcon::hasSymbol(const QString &name)
{
    // A slash is refused so that a name stays directly inside the icons folder of the resource
    // path.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && QFile::exists(resourcePath(name));
}

bool SymbolIcon::exists() const
{
    return hasSymbol(m_name);
}

void SymbolIcon::setName(const QString &n)
{
    if (n == m_name)
        return;
    m_name = n;
    emit nameChanged();
    update();
}

void SymbolIcon::setColor(const QColor &c)
{
    if (c == m_color)
        return;
    m_color = c;
    emit colorChanged();
    update();
}

void SymbolIcon::setPointSize(double s)
{
    if (s == m_pointSize)
        return;
    m_pointSize = s;
    // Only the implicit size follows the point size; paint() goes by the real width and height, so
    // an item with an explicit size keeps it.
    setImplicitSize(s, s);
    emit pointSizeChanged();
}

QImage SymbolIcon::render(const QString &name, int pixels, const QColor &color)
{
    if (!hasSymbol(name) || pixels <= 0)
        return {};
    QSvgRenderer svg(resourcePath(name));
    if (!svg.isValid())
        return {};
    QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, pixels, pixels));
    // Painting has to end before inkInto() rewrites the pixels.
    p.end();
    inkInto(img, color);
    return img;
}

void SymbolIcon::inkInto(QImage &image, const QColor &color)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // White is a cut-out and clear is nothing; any other colour is ink, by how far it is from white.
    const QRgb tint = color.rgba();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            // Pixels are premultiplied: opaque black gives 255 - 0 = 255, opaque white 255 - 255 =
            // 0, and a half-covered black edge of alpha 128 gives 128.
            const int ink = std::max(0, qAlpha(px) - std::min({qRed(px), qGreen(px), qBlue(px)}));
            const int a = ink * qAlpha(tint) / 255;
            line[x] = qRgba(qRed(tint) * a / 255, qGreen(tint) * a / 255, qBlue(tint) * a / 255, a);
        }
    }
}

void SymbolIcon::paint(QPainter *painter)
{
    const double side = std::min(width(), height());
    if (side <= 0 || !exists())
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QImage img = render(m_name, int(std::ceil(side * dpr)), m_color);
    painter->drawImage(QRectF((width() - side) / 2, (height() - side) / 2, side, side), img);
}
