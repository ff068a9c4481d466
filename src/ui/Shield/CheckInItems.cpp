#include "CheckInItems.h"

#include "ImageBlur.h"
#include "guards/CheckInGeometry.h"

#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QRegion>
#include <QSGImageNode>
#include <QScreen>

#include <cmath>

namespace {
// A picture drawn as one textured rectangle; the texture is made again only when `fresh` says
// the picture changed.
QSGNode *pictureNode(QQuickItem *item, QSGNode *old, const QImage &picture, bool &fresh, const QRectF &rect)
{
    auto *node = static_cast<QSGImageNode *>(old);
    if (picture.isNull() || !item->window()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = item->window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        fresh = true;
    }
    if (fresh) {
        node->setTexture(item->window()->createTextureFromImage(picture));
        fresh = false;
    }
    node->setRect(rect);
    return node;
}
} // namespace

NotchShape::NotchShape(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &NotchShape::changed, this, [this] {
        update();
        shapeWindow();
    });
}

void NotchShape::setTopCornerRadius(double r)
{
    if (qFuzzyCompare(r, m_top))
        return;
    m_top = r;
    emit changed();
}

void NotchShape::setBottomCornerRadius(double r)
{
    if (qFuzzyCompare(r, m_bottom))
        return;
    m_bottom = r;
    emit changed();
}

void NotchShape::setShapesWindow(bool on)
{
    if (on == m_shapesWindow)
        return;
    m_shapesWindow = on;
    emit shapesWindowChanged();
    shapeWindow();
}

QPainterPath NotchShape::outline(QSizeF size, double t, double b)
{
    const double minX = 0, minY = 0, maxX = size.width(), maxY = size.height();
    QPainterPath p;
    p.moveTo(minX, minY);
    p.quadTo(minX + t, minY, minX + t, minY + t);
    p.lineTo(minX + t, maxY - b);
    p.quadTo(minX + t, maxY, minX + t + b, maxY);
    p.lineTo(maxX - t - b, maxY);
    p.quadTo(maxX - t, maxY, maxX - t, maxY - b);
    p.lineTo(maxX - t, minY + t);
    p.quadTo(maxX - t, minY, maxX, minY);
    p.closeSubpath();
    return p;
}

void NotchShape::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(outline(size(), m_top, m_bottom), m_color);
}

void NotchShape::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    shapeWindow();
}

void NotchShape::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange)
        shapeWindow();
}

// The window's shape follows the card as it opens and closes; a window it no longer shapes gets
// its whole rectangle back.
void NotchShape::shapeWindow()
{
    QWindow *w = window();
    if (m_shaped && (m_shaped != w || !m_shapesWindow)) {
        m_shaped->setMask(QRegion());
        m_shaped = nullptr;
    }
    if (!w || !m_shapesWindow)
        return;
    const QPainterPath card = outline(size(), m_top, m_bottom).translated(mapToScene(QPointF(0, 0)));
    QRegion shape(card.toFillPolygon().toPolygon(), Qt::WindingFill);
    // An empty region would give the window its whole rectangle back.
    if (shape.isEmpty())
        shape = QRegion(QRect(mapToScene(QPointF(0, 0)).toPoint(), QSize(1, 1)));
    w->setMask(shape);
    m_shaped = w;
}

NotchShadow::NotchShadow(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    connect(this, &NotchShadow::changed, this, &NotchShadow::invalidate);
}

void NotchShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        invalidate();
}

void NotchShadow::invalidate()
{
    m_stale = true;
    update();
}

QRectF NotchShadow::shadowRect() const
{
    const double reach = CheckInGeometry::blurReach(m_radius);
    return QRectF(0, m_offsetY, width(), height()).adjusted(-reach, -reach, reach, reach);
}

QImage NotchShadow::picture()
{
    if (!m_stale)
        return m_picture;
    m_stale = false;
    m_textureStale = true;
    const QRectF area = shadowRect();
    if (width() <= 0 || height() <= 0) {
        m_picture = QImage();
        return m_picture;
    }
    QImage small(std::max(1, int(std::ceil(area.width() * scale))), std::max(1, int(std::ceil(area.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter p(&small);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(-area.topLeft() + QPointF(0, m_offsetY));
        p.fillPath(NotchShape::outline(size(), m_top, m_bottom), m_color);
    }
    m_picture = ImageBlur::blurred(small, m_radius * scale);
    ++m_builds;
    return m_picture;
}

QSGNode *NotchShadow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const QImage image = picture();
    return pictureNode(this, old, image, m_textureStale, shadowRect());
}

AuroraGlow::AuroraGlow(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    m_timer.setInterval(frameIntervalMs);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AuroraGlow::tick);
}

void AuroraGlow::setRunning(bool on)
{
    if (on == m_running)
        return;
    m_running = on;
    emit runningChanged();
    refresh();
}

void AuroraGlow::setReduceMotion(bool on)
{
    if (on == m_reduceMotion)
        return;
    m_reduceMotion = on;
    emit reduceMotionChanged();
    refresh();
}

void AuroraGlow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        refresh();
}

void AuroraGlow::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        refresh();
}

// Draws at once when shown, then keeps the frame clock going only while it has something to move.
void AuroraGlow::refresh()
{
    const bool live = m_running && isVisible() && width() > 0 && height() > 0;
    if (!live) {
        m_timer.stop();
        return;
    }
    tick();
    if (m_reduceMotion)
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

void AuroraGlow::tick()
{
    double pointer = 0.5;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        pointer = CheckInGeometry::pointerFraction(QCursor::pos(screen).x(), QRectF(screen->geometry()));
    const double t = QDateTime::currentMSecsSinceEpoch() / 1000.0 - 978307200.0;
    renderFrame(m_reduceMotion ? 0 : t, pointer);
}

void AuroraGlow::ensureSprites()
{
    const QSize small(std::max(1, int(std::ceil(width() * scale))), std::max(1, int(std::ceil(height() * scale))));
    if (small == m_spriteFor && !m_sprites.isEmpty())
        return;
    m_spriteFor = small;
    m_sprites.clear();
    const double radius = 64 * scale;
    m_pad = int(std::ceil(radius * 2));
    const QSizeF ellipse(0.3 * width() * scale, 0.92 * height() * scale);
    QImage mask(int(std::ceil(ellipse.width())) + 2 * m_pad, int(std::ceil(ellipse.height())) + 2 * m_pad,
                QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(1, 1, 1, 0.85));
        p.drawEllipse(QRectF(QPointF(m_pad, m_pad), ellipse));
    }
    mask = ImageBlur::blurred(mask, radius);
    for (const CheckInGeometry::Glow &g : CheckInGeometry::glows()) {
        QImage sprite = mask;
        QPainter p(&sprite);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(sprite.rect(), QColor::fromRgbF(g.red, g.green, g.blue));
        p.end();
        m_sprites.append(sprite);
    }
    m_frame = QImage(small, QImage::Format_ARGB32_Premultiplied);
    ++m_spriteBuilds;
}

void AuroraGlow::renderFrame(double t, double pointer)
{
    if (width() <= 0 || height() <= 0)
        return;
    ensureSprites();
    m_frame.fill(Qt::transparent);
    QPainter p(&m_frame);
    const auto rects = CheckInGeometry::glowEllipses(t, width(), height(), pointer, m_reduceMotion);
    for (qsizetype i = 0; i < rects.size() && i < m_sprites.size(); ++i)
        p.drawImage(QPointF(rects[i].x() * scale - m_pad, rects[i].y() * scale - m_pad), m_sprites[i]);
    // Full strength over the top 30 %, fading to nothing at the bottom.
    QLinearGradient fade(0, 0, 0, m_frame.height());
    fade.setColorAt(0, Qt::black);
    fade.setColorAt(0.3, Qt::black);
    fade.setColorAt(1, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.fillRect(m_frame.rect(), fade);
    p.end();
    m_frameChanged = true;
    update();
}

QSGNode *AuroraGlow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    return pictureNode(this, old, m_frame, m_frameChanged, boundingRect());
}
