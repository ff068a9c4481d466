#pragma once

#include "web/AssetLoadGate.h"

#include <QQmlEngine>
#include <QQuickItem>

// The item behind RevealWhenLoaded: owns one gate for the region below it. Web components find
// the innermost scope above them.
class AssetGateScope : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AssetLoadGate *gate READ gate CONSTANT)

public:
    explicit AssetGateScope(QQuickItem *parent = nullptr);

    AssetLoadGate *gate() const { return m_gate; }
    // The gate of the innermost scope that holds `item`, or null outside every gated region.
    static AssetLoadGate *gateFor(const QQuickItem *item);

private:
    AssetLoadGate *m_gate;
};

struct AssetLoadGateForeign
{
    Q_GADGET
    QML_FOREIGN(AssetLoadGate)
    QML_NAMED_ELEMENT(AssetLoadGate)
    QML_UNCREATABLE("A gate belongs to a RevealWhenLoaded region.")
};
