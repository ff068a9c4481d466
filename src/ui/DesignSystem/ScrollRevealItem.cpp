#include "ScrollRevealItem.h"

#include "design/SurfaceRules.h"

#include <QMetaProperty>

ScrollRevealItem::ScrollRevealItem(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
}

void ScrollRevealItem::setFlickable(QQuickItem *f)
{
    if (f == m_flickable)
        return;
    m_flickable = f;
    emit flickableChanged();
    if (isComponentComplete())
        watch();
}

void ScrollRevealItem::componentComplete()
{
    QQuickItem::componentComplete();
    watch();
}

void ScrollRevealItem::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemParentHasChanged && isComponentComplete())
        watch();
}

void ScrollRevealItem::geometryChange(const QRectF &g, const QRectF &old)
{
    QQuickItem::geometryChange(g, old);
    if (isComponentComplete())
        refresh();
}

void ScrollRevealItem::watch()
{
    for (const auto &c : std::as_const(m_watches))
        disconnect(c);
    m_watches.clear();
    if (m_flickable) {
        // A scroll moves the view's content item, one of the row's ancestors; any other ancestor
        // moving (a layout above the row) moves the row too. A new parent anywhere rewires.
        QQuickItem *it = parentItem();
        for (; it && it != m_flickable; it = it->parentItem()) {
            m_watches << connect(it, &QQuickItem::xChanged, this, &ScrollRevealItem::refresh);
            m_watches << connect(it, &QQuickItem::yChanged, this, &ScrollRevealItem::refresh);
            m_watches << connect(it, &QQuickItem::parentChanged, this, &ScrollRevealItem::watch, Qt::QueuedConnection);
        }
        if (!it) {
            // A row outside the view's content still follows its scrolling.
            if (auto *content = m_flickable->property("contentItem").value<QQuickItem *>()) {
                m_watches << connect(content, &QQuickItem::xChanged, this, &ScrollRevealItem::refresh);
                m_watches << connect(content, &QQuickItem::yChanged, this, &ScrollRevealItem::refresh);
            }
            m_watches << connect(m_flickable, &QQuickItem::xChanged, this, &ScrollRevealItem::refresh);
            m_watches << connect(m_flickable, &QQuickItem::yChanged, this, &ScrollRevealItem::refresh);
        }
        m_watches << connect(m_flickable, &QQuickItem::widthChanged, this, &ScrollRevealItem::refresh);
        m_watches << connect(m_flickable, &QQuickItem::heightChanged, this, &ScrollRevealItem::refresh);
        m_watches << connect(m_flickable, &QObject::destroyed, this, &ScrollRevealItem::refresh, Qt::QueuedConnection);
        // The content size decides the axis; Flickable is not public API, so its notifications
        // are found by name.
        const QMetaObject *mo = m_flickable->metaObject();
        const int slot = metaObject()->indexOfSlot("refresh()");
        for (const char *name : {"contentWidth", "contentHeight"}) {
            const int idx = mo->indexOfProperty(name);
            if (idx >= 0 && mo->property(idx).hasNotifySignal())
                m_watches << QMetaObject::connect(m_flickable, mo->property(idx).notifySignalIndex(), this, slot);
        }
    }
    refresh();
}

void ScrollRevealItem::refresh()
{
    SurfaceRules::RevealLook look{1, 1, 0};
    bool horizontal = false;
    if (m_flickable) {
        const double viewW = m_flickable->width(), viewH = m_flickable->height();
        horizontal = m_flickable->property("contentWidth").toDouble() > viewW &&
            m_flickable->property("contentHeight").toDouble() <= viewH;
        // Where the row stands in the view's own frame: the visible part is 0 to the view's size.
        const QPointF at = mapToItem(m_flickable, QPointF(0, 0));
        look = SurfaceRules::scrollReveal(horizontal ? SurfaceRules::scrollPhase(at.x(), width(), 0, viewW)
                                                     : SurfaceRules::scrollPhase(at.y(), height(), 0, viewH));
    }
    if (look.opacity == m_opacity && look.scale == m_scale && look.offsetY == m_offsetY && horizontal == m_horizontal)
        return;
    m_opacity = look.opacity;
    m_scale = look.scale;
    m_offsetY = look.offsetY;
    m_horizontal = horizontal;
    emit lookChanged();
}
