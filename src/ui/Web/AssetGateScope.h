#pragma once

#include "web/AssetLoadGate.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

class QWindow;

// The item behind RevealWhenLoaded: owns the gate for the region below it. Web components find
// the innermost scope above them.
//
// The gate begins when the region is first shown in a visible window, so a window made hidden
// (started at login) does not reveal before its components register. The web views of a window
// are made anew each time it is shown, so each hide hands the region a fresh gate for them.
class AssetGateScope : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AssetLoadGate *gate READ gate NOTIFY gateChanged)

public:
    explicit AssetGateScope(QQuickItem *parent = nullptr);

    AssetLoadGate *gate() const { return m_gate; }
    // The gate of the innermost scope that holds `item`, or null outside every gated region.
    static AssetLoadGate *gateFor(const QQuickItem *item);

    // Tests give the gates a scheduler they step by hand.
    void setScheduler(WebScheduler *scheduler);

signals:
    void gateChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    void watchWindow(QWindow *window);
    void windowVisibilityChanged();
    void beginWhenOnScreen();
    void renewGate();

    WebScheduler *m_scheduler;
    AssetLoadGate *m_gate;
    QPointer<QWindow> m_window;
    QMetaObject::Connection m_windowConnection;
};

struct AssetLoadGateForeign
{
    Q_GADGET
    QML_FOREIGN(AssetLoadGate)
    QML_NAMED_ELEMENT(AssetLoadGate)
    QML_UNCREATABLE("A gate belongs to a RevealWhenLoaded region.")
};
