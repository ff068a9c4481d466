#include "LogindSessionEvents.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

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

bool LogindSessionEvents::connectSignals()
{
    if (!m_bus.isConnected())
        return false;
    if (!m_connected) {
        m_connected = m_bus.connect(kService, kPath, kInterface, QStringLiteral("PrepareForShutdown"),
                                    this, SLOT(onPrepareForShutdown(bool)));
        if (!m_connected)
            qWarning("LogindSessionEvents: couldn't watch PrepareForShutdown: %s",
                     qPrintable(m_bus.lastError().message()));
    }
    return m_connected;
}

bool LogindSessionEvents::watchPowerOff(std::function<void()> handler)
{
    if (!connectSignals())
        return false;
    m_handlers.append(std::move(handler));
    return true;
}

void LogindSessionEvents::holdShutdown(bool hold)
{
    m_wanted = hold;
    if (!hold) {
        releaseInhibitor();
        return;
    }
    if (!connectSignals())
        return;
    if (!m_sleepConnected)
        m_sleepConnected = m_bus.connect(kService, kPath, kInterface, QStringLiteral("PrepareForSleep"),
                                         this, SLOT(onPrepareForSleep(bool)));
    takeInhibitor();
}

void LogindSessionEvents::takeInhibitor()
{
    if (!m_wanted || m_asking || m_inhibitor.isValid())
        return;
    m_asking = true;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("shutdown:sleep") << QStringLiteral("Sarvel")
         << QStringLiteral("Keeping the focus session for after the restart") << QStringLiteral("delay");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_asking = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
        if (reply.isError()) {
            qWarning("LogindSessionEvents: couldn't hold back power-off: %s", qPrintable(reply.error().message()));
            return;
        }
        // No longer wanted while the answer was on its way: dropping the descriptor lets go.
        if (!m_wanted)
            return;
        m_inhibitor = reply.value();
        if (m_inhibitor.isValid())
            emit holdChanged(true);
    });
}

void LogindSessionEvents::releaseInhibitor()
{
    if (!m_inhibitor.isValid())
        return;
    // Closing our copy of the descriptor is what ends the hold.
    m_inhibitor = QDBusUnixFileDescriptor();
    emit holdChanged(false);
}

void LogindSessionEvents::onPrepareForShutdown(bool starting)
{
    // The same signal with false means a shutdown was called off; the quit permission stays,
    // and the hold is taken again for the next one.
    if (!starting) {
        takeInhibitor();
        return;
    }
    const auto handlers = m_handlers;
    for (const auto &h : handlers) {
        if (h)
            h();
    }
    releaseInhibitor();
}

void LogindSessionEvents::onPrepareForSleep(bool starting)
{
    // Nothing waits for sleep: the session clock catches up on wake.
    if (starting)
        releaseInhibitor();
    else
        takeInhibitor();
}
