/*
 * Finds MPRIS players on a D-Bus connection, reads their state, sends them commands and turns
 * local cover pictures into PNG. The list of names is filled from ListNames and kept current by
 * NameOwnerChanged; a single callback tells the owner that the list or a player's status or
 * metadata changed. Watching is asynchronous, while reading and commanding block for the answer
 * and so belong on a worker thread. The mutex guards the name list, which may be read from another
 * thread than the one that receives the signals.
 */
#include "MprisMediaPlayers.h"

#include <QBuffer>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include <algorithm>

namespace {
const QString kPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// A player that does not answer holds only the worker, and not for long.
constexpr int kTimeoutMs = 2000;

// D-Bus values of type "variant" can arrive wrapped in QDBusVariant. One layer is removed; a plain
// value passes through unchanged, so callers need not know which form they got.
QVariant unwrap(const QVariant &v)
{
    if (v.canConvert<QDBusVariant>())
        return v.value<QDBusVariant>().variant();
    return v;
}

QVariantMap metadataMap(const QVariant &value)
{
    const QVariant v = unwrap(value);
    // QtDBus leaves a nested map undecoded as a QDBusArgument until it is streamed out; toMap() on
    // it would give an empty map.
    if (v.canConvert<QDBusArgument>()) {
        QVariantMap map;
        v.value<QDBusArgument>() >> map;
        return map;
    }
    return v.toMap();
}

// Reads one metadata entry as display text. Lists, such as several artists, are joined: ["A", "B"]
// becomes "A, B". A list may come decoded or still as a QDBusArgument, hence the two branches. A
// missing key gives an empty string.
QString text(const QVariantMap &map, const QString &key)
{
    const QVariant v = unwrap(map.value(key));
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    if (v.canConvert<QDBusArgument>()) {
        QStringList list;
        v.value<QDBusArgument>() >> list;
        return list.join(QStringLiteral(", "));
    }
    return v.toString();
}
} // namespace

MprisMediaPlayers::MprisMediaPlayers(QObject *parent) : MprisMediaPlayers(QDBusConnection::sessionBus(), parent)
{}

MprisMediaPlayers::MprisMediaPlayers(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{}

// Also the gate for read(), command() and setVolume(), so those calls go only to names under the
// MPRIS prefix. The bare prefix with nothing after the last dot is refused.
bool MprisMediaPlayers::isPlayerName(const QString &name)
{
    return name.startsWith(kPrefix) && name.size() > kPrefix.size();
}

bool MprisMediaPlayers::watchPlayers(std::function<void()> changed)
{
    if (!m_bus.isConnected())
        return false;
    // There is one callback, not a list: a further call replaces the previous one, and the
    // subscriptions below are made only the first time.
    m_changed = std::move(changed);
    if (m_watching)
        return true;
    m_watching = true;
    // Subscribed before ListNames is sent, so a player that appears while the list is on its way
    // is not missed.
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                  SLOT(onNameOwnerChanged(QString, QString, QString)));
    // A player says when it starts, pauses or changes track, so a paused one need not be asked.
    m_bus.connect(QString(), QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.freedesktop.DBus.Properties"),
                  QStringLiteral("PropertiesChanged"), this, SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    // The players already there, asked without waiting.
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                             QStringLiteral("/org/freedesktop/DBus"),
                                                             QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (reply.isError())
            return;
        bool added = false;
        {
            // The inner block ends the lock before m_changed runs. The mutex is not recursive, so
            // a callback that calls playerNames() on this thread would otherwise deadlock.
            QMutexLocker lock(&m_mutex);
            for (const QString &name : reply.value()) {
                // NameOwnerChanged may have added the name before this reply came, so duplicates
                // are skipped.
                if (isPlayerName(name) && !m_names.contains(name)) {
                    m_names.append(name);
                    added = true;
                }
            }
        }
        // The callback is spared when the list brought nothing new.
        if (added && m_changed)
            m_changed();
    });
    return true;
}

void MprisMediaPlayers::onNameOwnerChanged(const QString &name, const QString &, const QString &newOwner)
{
    if (!isPlayerName(name))
        return;
    {
        QMutexLocker lock(&m_mutex);
        // Removing first covers all three cases: a new name is added, a vanished one (empty new
        // owner) stays out, and one that changed hands is kept once, moved to the end of the list.
        m_names.removeAll(name);
        if (!newOwner.isEmpty())
            m_names.append(name);
    }
    if (m_changed)
        m_changed();
}

void MprisMediaPlayers::onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated)
{
    if (interface != QLatin1String("org.mpris.MediaPlayer2.Player"))
        return;
    // Volume and position changes (our own lowering among them) change nothing shown.
    static const QStringList shown = {QStringLiteral("PlaybackStatus"), QStringLiteral("Metadata")};
    // A player may send the new value or only list the property as invalidated, and both count.
    // {Volume: 0.3} alone gives no callback, whereas an invalidated Metadata does.
    const bool matters = std::any_of(shown.begin(), shown.end(),
                                     [&](const QString &key) { return changed.contains(key) || invalidated.contains(key); });
    if (matters && m_changed)
        m_changed();
}

QStringList MprisMediaPlayers::playerNames() const
{
    QMutexLocker lock(&m_mutex);
    return m_names;
}

QString MprisMediaPlayers::desktopEntryOfOwner(const QString &name)
{
    // A player that does not say which program it is: the program of the process that owns it.
    const QDBusReply<uint> pid = m_bus.interface()->servicePid(name);
    if (!pid.isValid())
        return {};
    // The link leads to the running executable: /usr/bin/player gives "player". This is a program
    // name standing in for the desktop entry, and it is empty if the link cannot be read.
    const QFileInfo exe(QStringLiteral("/proc/%1/exe").arg(pid.value()));
    return QFileInfo(exe.symLinkTarget()).fileName();
}

// Blocks the calling thread. The two GetAll calls may take up to 2000 ms each, so a slow player
// can cost about 4 seconds before the process lookup. Without the Player properties there is no
// result; without the root ones the desktop entry falls back to the owner's program name.
std::optional<MediaPlayerState> MprisMediaPlayers::read(const QString &name)
{
    if (!isPlayerName(name))
        return std::nullopt;
    const auto getAll = [this, &name](const QString &iface) -> std::optional<QVariantMap> {
        QDBusMessage call = QDBusMessage::createMethodCall(name, kPath, kProperties, QStringLiteral("GetAll"));
        call << iface;
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, kTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        const QVariant arg = reply.arguments().first();
        QVariantMap map;
        // The map normally arrives still marshalled and has to be streamed out; the other branch
        // takes one that is already decoded.
        if (arg.canConvert<QDBusArgument>())
            arg.value<QDBusArgument>() >> map;
        else
            map = arg.toMap();
        return map;
    };
    const auto player = getAll(kPlayer);
    if (!player)
        return std::nullopt;
    MediaPlayerState s;
    s.name = name;
    if (const auto root = getAll(kRoot))
        s.desktopEntry = unwrap(root->value(QStringLiteral("DesktopEntry"))).toString();
    if (s.desktopEntry.isEmpty())
        s.desktopEntry = desktopEntryOfOwner(name);
    s.status = unwrap(player->value(QStringLiteral("PlaybackStatus"))).toString();
    const QVariantMap meta = metadataMap(player->value(QStringLiteral("Metadata")));
    s.title = text(meta, QStringLiteral("xesam:title"));
    s.artist = text(meta, QStringLiteral("xesam:artist"));
    s.url = text(meta, QStringLiteral("xesam:url"));
    s.artUrl = text(meta, QStringLiteral("mpris:artUrl"));
    const QVariant volume = unwrap(player->value(QStringLiteral("Volume")));
    // A player that reports no volume leaves s.volume at its initial value, so it is not mistaken
    // for one set to zero.
    if (volume.isValid())
        s.volume = volume.toDouble();
    return s;
}

bool MprisMediaPlayers::command(const QString &name, const QString &method)
{
    // Only these methods can be sent, whatever string the caller passes; anything else returns
    // false without touching the bus.
    static const QStringList allowed = {QStringLiteral("PlayPause"), QStringLiteral("Next"), QStringLiteral("Previous"),
                                        QStringLiteral("Pause")};
    if (!isPlayerName(name) || !allowed.contains(method))
        return false;
    const QDBusMessage reply = m_bus.call(QDBusMessage::createMethodCall(name, kPath, kPlayer, method), QDBus::Block, kTimeoutMs);
    // True means the player answered without an error, not that playback has already changed.
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool MprisMediaPlayers::setVolume(const QString &name, double volume)
{
    if (!isPlayerName(name))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(name, kPath, kProperties, QStringLiteral("Set"));
    // Set takes its value as a D-Bus variant, hence the wrapping. Values out of range are clamped:
    // 1.3 is sent as 1.0 and -0.2 as 0.0.
    call << kPlayer << QStringLiteral("Volume") << QVariant::fromValue(QDBusVariant(std::clamp(volume, 0.0, 1.0)));
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

std::optional<QByteArray> MprisMediaPlayers::coverPng(const QString &artUrl)
{
    // Only a picture on this computer is read; a web address is shown as it is.
    const QUrl url(artUrl);
    // Needs a file: URL. An empty string or a bare path without a scheme also counts as not local.
    if (!url.isLocalFile())
        return std::nullopt;
    QImage image(url.toLocalFile());
    if (image.isNull())
        return std::nullopt;
    // Every cover becomes exactly 160 by 160 pixels. The aspect ratio is not kept, so a 320x240
    // picture is squeezed in width.
    const QImage square =
        image.convertToFormat(QImage::Format_RGBA8888).scaled(160, 160, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!square.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}
