#pragma once

#include "foundation/WebScheduler.h"

#include <QObject>
#include <QSet>
#include <QUuid>

// Keeps a region invisible until the web components inside it have loaded, so it appears whole;
// a safety time-out shows it even when a component never reports.
class AssetLoadGate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRevealed READ isRevealed NOTIFY isRevealedChanged)

public:
    static constexpr double safetyTimeout = 1.2;
    static constexpr double settleDelay = 0.08;

    explicit AssetLoadGate(WebScheduler *scheduler = WebScheduler::system(), QObject *parent = nullptr);

    bool isRevealed() const { return m_isRevealed; }
    bool isStarted() const { return m_started; }
    int pendingCount() const { return int(m_pending.size()); }

    QUuid registerComponent();
    void markLoaded(const QUuid &id);
    // Called when the gated content first comes on screen; later calls do nothing.
    void begin();

signals:
    void isRevealedChanged();

private:
    void revealIfSettled();
    void reveal();

    WebScheduler *m_scheduler;
    QSet<QUuid> m_pending;
    bool m_isRevealed = false;
    bool m_started = false;
    WebScheduler::Handle m_settle = 0;
};
