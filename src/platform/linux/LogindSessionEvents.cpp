#include "LogindSessionEvents.h"

#include <QDBusError>

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

LogindSessionEvents::LogindSessionEvents(QObject *parent)
    : LogindSessionEvents(QDBusConnection::systemBus(), parent)
{
}

LogindSessionEvents::LogindSessionEvents(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus)
{
}

bool LogindSessionEvents::isAvailable() const
{
    return m_bus.isConnected();
}

bool LogindSessionEvents::watchPowerOff(std::function<void()> handler)
{
    if (!m_bus.isConnected()) {
        qWarning("LogindSessionEvents: no system bus; power-off cannot be watched");
        return false;
    }
    if (!m_connected) {
        m_connected = m_bus.connect(kService, kPath, kInterface, QStringLiteral("PrepareForShutdown"),
                                    this, SLOT(onPrepareForShutdown(bool)));
        if (!m_connected) {
            qWarning("LogindSessionEvents: couldn't watch PrepareForShutdown: %s",
                     qPrintable(m_bus.lastError().message()));
            return false;
        }
    }
    m_handlers.append(std::move(handler));
    return true;
}

void LogindSessionEvents::onPrepareForShutdown(bool starting)
{
    // The same signal with false means a shutdown was called off; the quit permission stays.
    if (!starting)
        return;
    const auto handlers = m_handlers;
    for (const auto &h : handlers) {
        if (h)
            h();
    }
}
