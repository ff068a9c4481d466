/*
 * Turns login1 and screen saver D-Bus signals into callbacks and keeps a delay inhibitor while a
 * shutdown hold is wanted. Power-off and session changes are two separate paths with their own
 * handler lists and subscriptions. On the power-off path, m_wanted records the wish, m_asking a
 * request in flight and m_inhibitor the hold itself; the signals release and retake the hold
 * around each shutdown or sleep. On the other path, signals and session properties all end in
 * tell(). Inhibit and the session lookups are asynchronous, so their results arrive after the
 * calling method has returned.
 */
#include "LogindSessionEvents.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcPlatform, "sarvel.platform")
} // namespace

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

LogindSessionEvents::LogindSessionEvents(QObject *parent)
    : LogindSessionEvents(QDBusConnection::systemBus(), QDBusConnection::sessionBus(), QString(), parent)
{}

// One bus plays both roles here, so logind and screen saver signals are expected on the same
// connection. The empty id leaves the session to be found by environment or process.
LogindSessionEvents::LogindSessionEvents(const QDBusConnection &bus, QObject *parent)
    : LogindSessionEvents(bus, bus, QString(), parent)
{}

LogindSessionEvents::LogindSessionEvents(const QDBusConnection &bus, const QDBusConnection &sessionBus, const QString &sessionId,
                                         QObject *parent)
    : QObject(parent), m_bus(bus), m_sessionBus(sessionBus), m_sessionId(sessionId)
{}

bool LogindSessionEvents::isAvailable() const
{
    return m_bus.isConnected();
}

// Can be called repeatedly: a success is remembered in m_connected, while a failure leaves it
// false so that the next call tries again.
bool LogindSessionEvents::connectSignals()
{
    if (!m_bus.isConnected())
        return false;
    if (!m_connected) {
        m_connected = m_bus.connect(kService, kPath, kInterface, QStringLiteral("PrepareForShutdown"), this,
                                    SLOT(onPrepareForShutdown(bool)));
        if (!m_connected)
            qCWarning(lcPlatform, "LogindSessionEvents: couldn't watch PrepareForShutdown: %s",
                      qPrintable(m_bus.lastError().message()));
    }
    return m_connected;
}

// A false return means the handler was not stored, so the caller has to register it again later.
// Handlers add up and run in the order they were registered.
bool LogindSessionEvents::watchPowerOff(std::function<void()> handler)
{
    if (!connectSignals())
        return false;
    m_handlers.append(std::move(handler));
    return true;
}

void LogindSessionEvents::holdShutdown(bool hold)
{
    // Recorded before anything can fail or return, because a pending Inhibit reply and the "called
    // off" signals look at this flag to decide whether the hold is still wanted.
    m_wanted = hold;
    if (!hold) {
        releaseInhibitor();
        return;
    }
    // Without the signal nobody would learn that a shutdown has begun and let go of the hold, so
    // no inhibitor is taken unless the subscription stands.
    if (!connectSignals())
        return;
    // The inhibitor covers sleep as well, so it must also be released when sleep begins, or it
    // would delay every suspend.
    if (!m_sleepConnected)
        m_sleepConnected = m_bus.connect(kService, kPath, kInterface, QStringLiteral("PrepareForSleep"), this,
                                         SLOT(onPrepareForSleep(bool)));
    takeInhibitor();
}

// Asks logind for the inhibitor unless one is unwanted, already requested or already held. Calling
// holdShutdown(true) twice in a row therefore sends one request: the second call stops at
// m_asking, or at the valid descriptor once the reply is in.
void LogindSessionEvents::takeInhibitor()
{
    if (!m_wanted || m_asking || m_inhibitor.isValid())
        return;
    m_asking = true;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    // The arguments are what, who, why and mode. With "delay" logind waits only up to its own time
    // limit, so the work done under the hold has to be short.
    call << QStringLiteral("shutdown:sleep") << QStringLiteral("Sarvel")
         << QStringLiteral("Keeping the focus session for after the restart") << QStringLiteral("delay");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        // Cleared before the error check, so a failed request does not bar later ones. Nothing
        // retries here; the next attempt comes from holdShutdown(true) or from a signal with
        // false.
        m_asking = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
        if (reply.isError()) {
            qCWarning(lcPlatform, "LogindSessionEvents: couldn't hold back power-off: %s", qPrintable(reply.error().message()));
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
    // Releasing twice is harmless, and holdChanged(false) is emitted only when a hold really
    // ended.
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
    // The copy keeps the loop valid if a handler registers another one meanwhile; the newcomer is
    // not called in this round.
    const auto handlers = m_handlers;
    for (const auto &h : handlers) {
        if (h)
            h();
    }
    // Must come after the handlers. They run synchronously under the hold, and letting go first
    // would allow the shutdown to proceed while they still work.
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

// --- Session changes

namespace {
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
} // namespace

// One connected bus is enough to succeed. The first call sets up the subscriptions and later ones
// only add their handler. The session's initial state is told once, when the GetAll reply arrives,
// so a handler added after that hears only of changes.
bool LogindSessionEvents::watchSessionChanges(std::function<void(SessionChange)> handler)
{
    if (!m_bus.isConnected() && !m_sessionBus.isConnected())
        return false;
    m_changeHandlers.append(std::move(handler));
    if (m_watchingChanges)
        return true;
    m_watchingChanges = true;

    // Screen savers of the desktops, whichever answers.
    if (m_sessionBus.isConnected()) {
        // Empty service and path match any sender, so no particular desktop has to be running. A
        // desktop that emits both signals causes the same change to be told twice, which handlers
        // must tolerate.
        for (const QString &iface : {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver")})
            m_sessionBus.connect(QString(), QString(), iface, QStringLiteral("ActiveChanged"), this,
                                 SLOT(onScreenSaverActive(bool)));
    }
    if (!m_bus.isConnected())
        return true;
    // A subscription separate from the one in holdShutdown(), with its own slot: sleep is reported
    // here whether or not a hold is wanted.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("PrepareForSleep"), this, SLOT(onSleepChange(bool)));

    // The session's object path, asked without waiting.
    QString id = m_sessionId.isEmpty() ? qEnvironmentVariable("XDG_SESSION_ID") : m_sessionId;
    QDBusMessage call = id.isEmpty()
        ? QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetSessionByPID"))
        : QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetSession"));
    if (id.isEmpty())
        call << quint32(QCoreApplication::applicationPid());
    else
        call << id;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        // A failed lookup costs only the lock and active state. Sleep and screen saver changes
        // keep coming, and the caller has already been given true.
        if (reply.isError()) {
            qCWarning(lcPlatform, "LogindSessionEvents: the login session cannot be watched: %s",
                      qPrintable(reply.error().message()));
            return;
        }
        watchSession(reply.value().path());
    });
    return true;
}

void LogindSessionEvents::watchSession(const QString &path)
{
    // The subscriptions come before GetAll, so a change that happens while the current state is
    // being fetched is not lost.
    m_bus.connect(kService, path, kSessionInterface, QStringLiteral("Lock"), this, SLOT(onLock()));
    m_bus.connect(kService, path, kSessionInterface, QStringLiteral("Unlock"), this, SLOT(onUnlock()));
    m_bus.connect(kService, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                  SLOT(onSessionProperties(QString, QVariantMap, QStringList)));
    // The state now: a session that is already locked or switched away counts nothing.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("GetAll"));
    call << kSessionInterface;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *watcher;
        if (!reply.isError())
            applySessionProperties(reply.value());
    });
}

// Serves both the full GetAll answer and partial PropertiesChanged maps, so an absent key means
// "not mentioned" and tells nothing. For example {Active: false} yields just ResignedActive, while
// a map with LockedHint true and Active true yields Locked, then BecameActive.
void LogindSessionEvents::applySessionProperties(const QVariantMap &values)
{
    const auto locked = values.constFind(QStringLiteral("LockedHint"));
    if (locked != values.constEnd() && locked->toBool())
        tell(SessionChange::Locked);
    else if (locked != values.constEnd())
        tell(SessionChange::Unlocked);
    const auto active = values.constFind(QStringLiteral("Active"));
    if (active != values.constEnd())
        tell(active->toBool() ? SessionChange::BecameActive : SessionChange::ResignedActive);
}

void LogindSessionEvents::onSessionProperties(const QString &interface, const QVariantMap &changed, const QStringList &)
{
    // PropertiesChanged covers all interfaces of the object; those other than Session are ignored.
    if (interface == kSessionInterface)
        applySessionProperties(changed);
}

void LogindSessionEvents::onLock()
{
    // LockedHint may report the same lock again through applySessionProperties(). Repeats are
    // passed on as they come, not filtered.
    tell(SessionChange::Locked);
}
void LogindSessionEvents::onUnlock()
{
    tell(SessionChange::Unlocked);
}
void LogindSessionEvents::onSleepChange(bool starting)
{
    tell(starting ? SessionChange::WillSleep : SessionChange::DidWake);
}
void LogindSessionEvents::onScreenSaverActive(bool active)
{
    tell(active ? SessionChange::ScreensOff : SessionChange::ScreensOn);
}

void LogindSessionEvents::tell(SessionChange change)
{
    // Iterates over a copy, so a handler may call watchSessionChanges() from inside its callback
    // without disturbing the loop.
    const auto handlers = m_changeHandlers;
    for (const auto &h : handlers) {
        if (h)
            h(change);
    }
}
