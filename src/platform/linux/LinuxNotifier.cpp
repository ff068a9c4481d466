#include "LinuxNotifier.h"

#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

LinuxNotifier::LinuxNotifier(Now now, QObject *parent) : QObject(parent), m_now(std::move(now))
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

LinuxNotifier::LinuxNotifier(const QDBusConnection &bus, Now now, QObject *parent) : LinuxNotifier(std::move(now), parent)
{
    m_bus = bus;
}

LinuxNotifier::~LinuxNotifier()
{
    Notifier::releaseShared(this);
}

QDBusConnection LinuxNotifier::bus() const
{
    // The session bus is reached only once something is to be shown.
    if (!m_bus)
        m_bus = QDBusConnection::sessionBus();
    return *m_bus;
}

bool LinuxNotifier::isAvailable() const
{
    return bus().isConnected();
}

void LinuxNotifier::post(const QString &title, const QString &body, bool sound)
{
    send(title, body, sound);
}

void LinuxNotifier::send(const QString &title, const QString &body, bool sound)
{
    const QDBusConnection connection = bus();
    if (!connection.isConnected())
        return;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("sarvel"));
    if (sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Sarvel") << uint(0) << QStringLiteral("sarvel") << title << body << QStringList() << hints << int(-1);
    // The reply (the notification's number) is of no use here; never wait for it.
    connection.send(call);
}

void LinuxNotifier::schedule(const Request &request)
{
    if (!request.fireAt.isValid())
        return;
    m_pending.insert(request.identifier, request);
    m_sequence.insert(request.identifier, m_order++);
    rearm();
}

void LinuxNotifier::removePending(const QStringList &identifiers)
{
    for (const QString &id : identifiers) {
        m_pending.remove(id);
        m_sequence.remove(id);
    }
    rearm();
}

void LinuxNotifier::removePendingWithPrefix(const QString &prefix)
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it.key().startsWith(prefix)) {
            m_sequence.remove(it.key());
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    rearm();
}

QList<Notifier::Request> LinuxNotifier::pending() const
{
    QList<Request> out = m_pending.values();
    std::sort(out.begin(), out.end(), [this](const Request &a, const Request &b) {
        if (a.fireAt != b.fireAt)
            return a.fireAt < b.fireAt;
        return m_sequence.value(a.identifier) < m_sequence.value(b.identifier);
    });
    return out;
}

void LinuxNotifier::replacePending(const QString &prefix, const QList<Request> &requests)
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it.key().startsWith(prefix)) {
            m_sequence.remove(it.key());
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    for (const Request &r : requests) {
        if (!r.fireAt.isValid())
            continue;
        m_pending.insert(r.identifier, r);
        m_sequence.insert(r.identifier, m_order++);
    }
    rearm();
}

void LinuxNotifier::tick()
{
    const QDateTime now = m_now();
    QList<Request> due;
    for (const Request &r : pending()) {
        if (r.fireAt <= now)
            due.append(r);
    }
    for (const Request &r : due) {
        m_pending.remove(r.identifier);
        m_sequence.remove(r.identifier);
    }
    for (const Request &r : due)
        deliver(r);
    rearm();
}

void LinuxNotifier::deliver(const Request &request)
{
    bool sound = request.sound;
    if (m_isForeground && m_isForeground()) {
        const PresentationOptions options = foregroundPresentation();
        if (!(options & Banner))
            return;
        sound = sound && (options & Sound);
    }
    send(request.title, request.body, sound);
}

void LinuxNotifier::rearm()
{
    if (m_pending.isEmpty()) {
        m_timer.stop();
        return;
    }
    QDateTime earliest;
    for (const Request &r : std::as_const(m_pending)) {
        if (!earliest.isValid() || r.fireAt < earliest)
            earliest = r.fireAt;
    }
    const qint64 wait = std::clamp<qint64>(m_now().msecsTo(earliest), 0, kLongestWaitMs);
    m_timer.start(int(wait));
}
