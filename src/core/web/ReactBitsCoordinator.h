#pragma once

#include "AssetLoadGate.h"
#include "PointerForwarding.h"
#include "foundation/WebScheduler.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariant>
#include <functional>
#include <optional>

// The host side of one web component: the start script, property and pointer calls, the page's
// messages, the reveal and the gate release. Scripts go to an injected sink (the web view).
class ReactBitsCoordinator : public QObject
{
    Q_OBJECT

public:
    using ScriptSink = std::function<void(const QString &script)>;

    static constexpr double pointerInterval = 1.0 / 60.0;
    static constexpr double finishRevealDelay = 0.4;

    explicit ReactBitsCoordinator(ScriptSink sink, WebScheduler *scheduler = WebScheduler::system(), QObject *parent = nullptr);

    // Made once, when the web view is created: the script that runs at document start.
    QString startScript(const QVariantMap &props);
    // Registers with the innermost gate, if any; once, at creation.
    void attachGate(AssetLoadGate *gate);

    void update(const PointerForwarding &pointer, const QVariantMap &props);
    void forward(QPointF point);

    void receiveMessage(const QVariant &body);
    void navigationFinished();
    void navigationFailed();

    bool isShown() const { return m_isShown; }
    QString currentJSON() const { return m_currentJSON; }
    QString loadedJSON() const { return m_loadedJSON; }
    std::optional<QUuid> gateID() const { return m_gateID; }

signals:
    // Every page message other than "ready".
    void messageReceived(const QString &message);
    // The page said "ready" (the view is revealed by the same call).
    void readyReceived();
    // The view should fade in now (0.35 s, ease-out).
    void revealRequested();

private:
    void send(QPointF point, double at);
    void show();
    void run(const QString &script);

    ScriptSink m_sink;
    WebScheduler *m_scheduler;
    QString m_currentJSON;
    QString m_loadedJSON;
    PointerForwarding m_lastPointer;
    double m_lastPointerSend = -1e9;
    std::optional<QPointF> m_pendingPointer;
    bool m_pointerFlushScheduled = false;
    QPointer<AssetLoadGate> m_gate;
    std::optional<QUuid> m_gateID;
    bool m_isShown = false;
};
