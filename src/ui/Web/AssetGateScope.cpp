#include "AssetGateScope.h"

#include <QQuickWindow>

AssetGateScope::AssetGateScope(QQuickItem *parent)
    : QQuickItem(parent), m_scheduler(WebScheduler::system()), m_gate(new AssetLoadGate(m_scheduler, this))
{}

AssetLoadGate *AssetGateScope::gateFor(const QQuickItem *item)
{
    for (const QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (auto *scope = qobject_cast<const AssetGateScope *>(p))
            return scope->gate();
    }
    return nullptr;
}

void AssetGateScope::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange)
        watchWindow(data.window);
    else if (change == ItemVisibleHasChanged)
        beginWhenOnScreen();
}

void AssetGateScope::watchWindow(QWindow *window)
{
    if (window == m_window)
        return;
    disconnect(m_windowConnection);
    m_window = window;
    if (m_window)
        m_windowConnection = connect(m_window, &QWindow::visibleChanged, this, &AssetGateScope::windowVisibilityChanged);
    beginWhenOnScreen();
}

void AssetGateScope::windowVisibilityChanged()
{
    if (m_window && m_window->isVisible()) {
        beginWhenOnScreen();
        return;
    }
    // The window's web views go with it and are made again at the next show: they need a gate
    // that has not revealed yet. The old gate is left to finish (unseen) and go with this item.
    if (m_gate->isStarted())
        renewGate();
}

void AssetGateScope::setScheduler(WebScheduler *scheduler)
{
    m_scheduler = scheduler ? scheduler : WebScheduler::system();
    renewGate();
}

void AssetGateScope::renewGate()
{
    AssetLoadGate *old = m_gate;
    m_gate = new AssetLoadGate(m_scheduler, this);
    emit gateChanged();
    old->deleteLater();
    beginWhenOnScreen();
}

void AssetGateScope::beginWhenOnScreen()
{
    if (isVisible() && m_window && m_window->isVisible())
        m_gate->begin();
}
