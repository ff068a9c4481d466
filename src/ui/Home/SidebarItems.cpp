/*
 * Paints the sidebar switch icon and the logo tile from a few stored properties and the item's
 * current size. A setter stores the new value, emits its signal and calls update(), which only
 * schedules a repaint, so several changes before the next frame cost one paint.
 */
#include "SidebarItems.h"

#include "PainterPaths.h"
#include "SarvelLogoImage.h"
#include "design/PathGeometry.h"
#include "home/BlendablePath.h"

#include <QLinearGradient>
#include <algorithm>
#include <QPainter>

SidebarToggleIconItem::SidebarToggleIconItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SidebarToggleIconItem::setProgress(double p)
{
    // Writing an equal value stops here, with no signal and no repaint.
    if (m_progress == p)
        return;
    m_progress = p;
    emit progressChanged();
    update();
}

void SidebarToggleIconItem::setColor(const QColor &c)
{
    if (m_color == c)
        return;
    m_color = c;
    emit colorChanged();
    update();
}

void SidebarToggleIconItem::setPanelColor(const QColor &c)
{
    if (m_panel == c)
        return;
    m_panel = c;
    // Both colours notify through this one signal, so bindings to either are evaluated again.
    emit colorChanged();
    update();
}

void SidebarToggleIconItem::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const QPainterPath outer = PainterPaths::toPainterPath(SidebarShapes::outer(w));
    painter->fillPath(outer, m_color);
    // The stroke is centred on the edge, so it reaches 0.75 beyond the fill whatever the width.
    QPen pen(m_color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->strokePath(outer, pen);
    // Filled last, since the panel has to cover the solid outline shape to look cut out.
    painter->fillPath(PainterPaths::toPainterPath(SidebarShapes::panel(m_progress, w)), m_panel);
}

SarvelLogoArt::SarvelLogoArt(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SarvelLogoArt::setRadius(double r)
{
    if (m_radius == r)
        return;
    m_radius = r;
    emit radiusChanged();
    update();
}

void SarvelLogoArt::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    // A negative radius counts as 0, giving square corners.
    painter->setClipPath(
        PainterPaths::toPainterPath(PathGeometry::continuousRoundedRect(QRectF(0, 0, w, h), std::max(0.0, m_radius))));
    QLinearGradient tile(0, 0, w, h);
    tile.setColorAt(0, QColor::fromHsvF(0.72, 0.62, 0.98));
    tile.setColorAt(1, QColor::fromHsvF(0.72, 0.9, 0.5));
    painter->fillRect(QRectF(0, 0, w, h), tile);
    // In a 100 x 80 item the logo is 80 * 0.62 = 49.6 across, offset by 25.2 and 15.2 to centre
    // it.
    const double logo = std::min(w, h) * 0.62;
    painter->translate((w - logo) / 2, (h - logo) / 2);
    SarvelLogo::paintMenuBarLogo(*painter, logo, false, QColor(255, 255, 255, 235));
}
