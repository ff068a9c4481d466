#include "WindowBeneath.h"

#include <QQuickWindow>

#include <algorithm>

namespace {

// Children in the order the window paints them: by z, then in the order they were added.
QList<QQuickItem *> paintOrder(const QQuickItem *parent)
{
    QList<QQuickItem *> children = parent->childItems();
    std::stable_sort(children.begin(), children.end(), [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    return children;
}

bool isPopupOverlay(const QQuickItem *item)
{
    return item->inherits("QQuickOverlay");
}

} // namespace

WindowBeneath::WindowBeneath(QQuickItem *parent) : QQuickItem(parent)
{}

void WindowBeneath::setActive(bool on)
{
    if (on == m_active)
        return;
    m_active = on;
    emit activeChanged();
    refresh();
}

QList<QQuickItem *> WindowBeneath::layers() const
{
    QList<QQuickItem *> out;
    for (const QPointer<QQuickItem> &item : m_layers) {
        if (item)
            out.append(item);
    }
    return out;
}

QQmlListProperty<QQuickItem> WindowBeneath::layerList()
{
    return QQmlListProperty<QQuickItem>(
        this, nullptr,
        [](QQmlListProperty<QQuickItem> *list) { return qsizetype(static_cast<WindowBeneath *>(list->object)->layers().size()); },
        [](QQmlListProperty<QQuickItem> *list, qsizetype i) {
            return static_cast<WindowBeneath *>(list->object)->layers().value(i);
        });
}

QList<QQuickItem *> WindowBeneath::beneath(const QQuickItem *item)
{
    QQuickWindow *window = item ? item->window() : nullptr;
    QQuickItem *root = window ? window->contentItem() : nullptr;
    if (!root)
        return {};
    // The window's child that holds the item, and that one's child that holds it.
    const QQuickItem *top = item;
    const QQuickItem *holder = nullptr;
    while (top->parentItem() && top->parentItem() != root) {
        holder = top;
        top = top->parentItem();
    }
    if (top->parentItem() != root)
        return {};
    QList<QQuickItem *> out;
    for (QQuickItem *child : paintOrder(root)) {
        if (child == top) {
            // In a popup: the popups beneath it lie beneath the item too.
            if (holder && isPopupOverlay(top)) {
                for (QQuickItem *popup : paintOrder(top)) {
                    if (popup == holder)
                        break;
                    if (popup->isVisible())
                        out.append(popup);
                }
            }
            break;
        }
        if (child->isVisible())
            out.append(child);
    }
    return out;
}

void WindowBeneath::componentComplete()
{
    QQuickItem::componentComplete();
    refresh();
}

void WindowBeneath::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Told while the window is still being handed down the tree, before the items beside this one
    // have it: a copy made then of a layer in the window, from outside it, holds that layer in the
    // window for good, and the window's end then fails on it. The list follows once all have it.
    if (change == ItemSceneChange && isComponentComplete())
        QMetaObject::invokeMethod(this, &WindowBeneath::refresh, Qt::QueuedConnection);
}

void WindowBeneath::refresh()
{
    for (const QMetaObject::Connection &c : std::as_const(m_watches))
        disconnect(c);
    m_watches.clear();
    QList<QQuickItem *> now;
    if (m_active) {
        now = beneath(this);
        // A layer that comes, goes, shows, hides or moves in the painting order changes the list.
        QQuickItem *root = window() ? window()->contentItem() : nullptr;
        QList<QQuickItem *> parents;
        if (root) {
            parents.append(root);
            for (QQuickItem *child : root->childItems()) {
                if (isPopupOverlay(child))
                    parents.append(child);
            }
        }
        auto later = [this] { QMetaObject::invokeMethod(this, &WindowBeneath::refresh, Qt::QueuedConnection); };
        for (QQuickItem *parent : std::as_const(parents)) {
            m_watches << connect(parent, &QQuickItem::childrenChanged, this, later);
            for (QQuickItem *child : parent->childItems()) {
                m_watches << connect(child, &QQuickItem::visibleChanged, this, later)
                          << connect(child, &QQuickItem::zChanged, this, later)
                          << connect(child, &QObject::destroyed, this, later);
            }
        }
    }
    if (now == layers())
        return;
    m_layers.clear();
    for (QQuickItem *item : std::as_const(now))
        m_layers.append(item);
    emit layersChanged();
}
