#pragma once

#include "platform/SessionEvents.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>
#include <QVariantMap>

// Power-off through logind on the system bus: the PrepareForShutdown signal, and a "delay"
// inhibitor held while something must be done before the system goes down.
class LogindSessionEvents : public QObject, public SessionEvents
{
    Q_OBJECT
public:
    explicit LogindSessionEvents(QObject *parent = nullptr);
    // Watches the given bus instead of the system bus (tests use a private one).
    explicit LogindSessionEvents(const QDBusConnection &bus, QObject *parent = nullptr);
    // Also watches the screen saver on `sessionBus`, and takes `sessionId` for the login session
    // (empty: $XDG_SESSION_ID, else the session of this process).
    LogindSessionEvents(const QDBusConnection &bus, const QDBusConnection &sessionBus, const QString &sessionId,
                        QObject *parent = nullptr);

    bool isAvailable() const override;
    bool watchPowerOff(std::function<void()> handler) override;
    void holdShutdown(bool hold) override;
    // Lock and unlock, the lock and active state of the login session, sleep, and the screen
    // saver. The session's object is looked up without waiting; changes follow from then on.
    bool watchSessionChanges(std::function<void(SessionChange)> handler) override;

    bool isHoldingShutdown() const { return m_inhibitor.isValid(); }

signals:
    void holdChanged(bool holding);

private slots:
    void onPrepareForShutdown(bool starting);
    void onPrepareForSleep(bool starting);
    void onSleepChange(bool starting);
    void onLock();
    void onUnlock();
    void onSessionProperties(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
    void onScreenSaverActive(bool active);

private:
    bool connectSignals();
    void takeInhibitor();
    void releaseInhibitor();

    void watchSession(const QString &path);
    void applySessionProperties(const QVariantMap &values);
    void tell(SessionChange change);

    QDBusConnection m_bus;
    QDBusConnection m_sessionBus;
    QString m_sessionId;
    QList<std::function<void(SessionChange)>> m_changeHandlers;
    bool m_watchingChanges = false;
    bool m_connected = false;
    bool m_sleepConnected = false;
    QList<std::function<void()>> m_handlers;
    bool m_wanted = false;
    bool m_asking = false;
    QDBusUnixFileDescriptor m_inhibitor;
};
