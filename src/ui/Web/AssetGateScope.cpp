#include "AssetGateScope.h"

AssetGateScope::AssetGateScope(QQuickItem *parent) : QQuickItem(parent), m_gate(new AssetLoadGate(WebScheduler::system(), this))
{
}

AssetLoadGate *AssetGateScope::gateFor(const QQuickItem *item)
{
    for (const QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (auto *scope = qobject_cast<const AssetGateScope *>(p))
            return scope->gate();
    }
    return nullptr;
}
