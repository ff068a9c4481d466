#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

#include <QQmlEngine>

#include "LocalOnlyNetworkAccess.h"

// The views' QML engine, built when a window needs it and destroyed once no window does, so a
// process closed to the tray holds no engine, no scene and no graphics memory. Each user takes
// the engine, destroys the windows it made from it, then gives it back. Every engine it builds
// loads nothing from the network.
class QmlEngineHost : public QObject
{
    Q_OBJECT
public:
    using Maker = std::function<QQmlEngine *()>;

    explicit QmlEngineHost(Maker make, QObject *parent = nullptr);
    ~QmlEngineHost() override;

    // The engine, built on the first call after it was destroyed.
    QQmlEngine *acquire(const QObject *user);
    // `user` no longer has windows from the engine. The last one to leave destroys it (from the
    // event loop, so a window being torn down is not pulled from under its own event).
    void release(const QObject *user);

    QQmlEngine *engine() const { return m_engine; }
    bool isHeldBy(const QObject *user) const { return m_users.contains(user); }

signals:
    void engineCreated();
    void engineDestroyed();

private:
    void destroyIfUnused();

    Maker m_make;
    // Outlives every engine: the host deletes its engine before its members go.
    LocalOnlyNetworkAccess m_network;
    QPointer<QQmlEngine> m_engine;
    QSet<const QObject *> m_users;
};
