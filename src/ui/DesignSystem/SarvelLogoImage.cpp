/*
 * Draws the square padlock as vector paths and renders it into images and a multi-size icon, with
 * the icon and image functions all ending in paintMenuBarLogo().
 */
#include "SarvelLogoImage.h"

#include "PainterPaths.h"
#include "design/SarvelLogo.h"

#include <QPainter>

namespace SarvelLogo {

void paintMenuBarLogo(QPainter &painter, double width, bool open, const QColor &color)
{
    // Both paths are built on the first call and kept, so later calls only scale and fill them.
    static const QPainterPath shackle = PainterPaths::strokeOutline(PainterPaths::toPainterPath(squareShackleCenterLine()),
                                                                    squareShackleLineWidth, Qt::FlatCap);
    static const QPainterPath body = [] {
        QPainterPath p = PainterPaths::toPainterPath(squareBody());
        p.setFillRule(Qt::OddEvenFill);
        return p;
    }();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The logo is laid out on a 100-unit square: a width of 18 gives a scale of 0.18.
    painter.scale(width / 100, width / 100);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.save();
    // The lift is in logo units, as the scale is already set, and the inner save and restore keep
    // it off the body.
    if (open)
        painter.translate(0, -openShackleLift);
    painter.drawPath(shackle);
    painter.restore();
    painter.drawPath(body);
    painter.restore();
}

QImage menuBarImage(bool open, bool darkPanel, int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Painting cannot begin on a null image, such as one of 0 pixels.
    if (!painter.isActive())
        return image;
    paintMenuBarLogo(painter, pixels, open, darkPanel ? Qt::white : Qt::black);
    return image;
}

QImage menuBarImage(bool open, int pixels)
{
    return menuBarImage(open, false, pixels);
}

QIcon menuBarIcon(bool open, bool darkPanel)
{
    QIcon icon;
    for (int px : {16, 18, 22, 24, 32, 36, 48, 64})
        icon.addPixmap(QPixmap::fromImage(menuBarImage(open, darkPanel, px)));
    return icon;
}

} // namespace SarvelLogo
