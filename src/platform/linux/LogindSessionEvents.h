#pragma once

#include "platform/SessionEvents.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>

// Power-off through logind on the system bus: the PrepareForShutdown signal, and a "delay"
// inhibitor held while something must be done before the system goes down.
class LogindSessionEvents : public QObject, public SessionEvents
{
    Q_OBJECT
public:
    explicit LogindSessionEvents(QObject *parent = nullptr);
    // Watches the given bus instead of the system bus (tests use a private one).
    explicit LogindSessionEvents(const QDBusConnection &bus, QObject *parent = nullptr);

    bool isAvailable() const override;
    bool watchPowerOff(std::function<void()> handler) override;
    void holdShutdown(bool hold) override;

    bool isHoldingShutdown() const { return m_inhibitor.isValid(); }

signals:
    void holdChanged(bool holding);

private slots:
    void onPrepareForShutdown(bool starting);
    void onPrepareForSleep(bool starting);

private:
    bool connectSignals();
    void takeInhibitor();
    void releaseInhibitor();

    QDBusConnection m_bus;
    bool m_connected = false;
    bool m_sleepConnected = false;
    QList<std::function<void()>> m_handlers;
    bool m_wanted = false;
    bool m_asking = false;
    QDBusUnixFileDescriptor m_inhibitor;
};
