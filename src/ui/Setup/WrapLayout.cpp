#include "WrapLayout.h"

#include "setup/WrapRows.h"

WrapLayout::WrapLayout(QQuickItem *parent) : QQuickItem(parent)
{}

void WrapLayout::setSpacing(qreal s)
{
    if (s == m_spacing)
        return;
    m_spacing = s;
    emit spacingChanged();
    polish();
}

void WrapLayout::setRowSpacing(qreal s)
{
    if (s == m_rowSpacing)
        return;
    m_rowSpacing = s;
    emit spacingChanged();
    polish();
}

void WrapLayout::setTopPadding(qreal p)
{
    if (p == m_topPadding)
        return;
    m_topPadding = p;
    emit spacingChanged();
    polish();
}

void WrapLayout::setBottomPadding(qreal p)
{
    if (p == m_bottomPadding)
        return;
    m_bottomPadding = p;
    emit spacingChanged();
    polish();
}

QList<QQuickItem *> WrapLayout::laidOut() const
{
    QList<QQuickItem *> items;
    for (QQuickItem *child : childItems()) {
        // A repeater places its delegates beside itself and takes no place of its own.
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            items.append(child);
    }
    return items;
}

void WrapLayout::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange) {
        QQuickItem *child = data.item;
        connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void WrapLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void WrapLayout::updatePolish()
{
    const QList<QQuickItem *> items = laidOut();
    QList<QSizeF> sizes;
    for (QQuickItem *item : items)
        sizes.append(QSizeF(item->implicitWidth(), item->implicitHeight()));
    const QSizeF ideal = WrapRows::size(sizes, m_spacing, m_rowSpacing, WrapRows::unbounded);
    setImplicitWidth(ideal.width());
    const double w = width() > 0 ? width() : WrapRows::unbounded;
    setImplicitHeight(m_topPadding + WrapRows::size(sizes, m_spacing, m_rowSpacing, w).height() + m_bottomPadding);
    const QList<QPointF> points = WrapRows::positions(sizes, m_spacing, m_rowSpacing, w);
    for (int i = 0; i < items.size(); ++i) {
        items[i]->setPosition(points[i] + QPointF(0, m_topPadding));
        items[i]->setSize(sizes[i]);
    }
}
