#pragma once

#include "platform/SessionEvents.h"

#include <QDBusConnection>
#include <QObject>
#include <QList>

// Power-off through logind's PrepareForShutdown signal on the system bus.
class LogindSessionEvents : public QObject, public SessionEvents
{
    Q_OBJECT
public:
    explicit LogindSessionEvents(QObject *parent = nullptr);
    // Watches the given bus instead of the system bus (tests use a private one).
    explicit LogindSessionEvents(const QDBusConnection &bus, QObject *parent = nullptr);

    bool isAvailable() const override;
    bool watchPowerOff(std::function<void()> handler) override;

private slots:
    void onPrepareForShutdown(bool starting);

private:
    QDBusConnection m_bus;
    bool m_connected = false;
    QList<std::function<void()>> m_handlers;
};
