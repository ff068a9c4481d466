// The desktop's side of the session bus for the end-to-end scripts: a tray host's watcher
// (org.kde.StatusNotifierWatcher) and a notification service (org.freedesktop.Notifications).
// With --player it also is a music player that plays one song (org.mpris.MediaPlayer2.fakeplayer).
// Each call is written to standard output as one line, with the caller's unique bus name:
//   ready
//   item <caller> <service>
//   notify <caller> <summary> | <body>
// The script reads the lines to see the tray item come back and a reminder arrive.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

namespace {
// Flushes after each line because stdout is block-buffered when it is a pipe: without the flush, a
// script waiting for a line would not see it until the buffer filled or the process ended.
void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}
} // namespace

// QDBusContext gives the slots message(), from which the caller's name is read. It holds a message
// only while a slot runs on behalf of a D-Bus call, so a direct C++ call to a slot has no caller
// to print.
class FakeWatcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    QStringList items() const { return m_items; }
    // True from the start, whether or not a host registers: an application may ask this before it
    // decides to show its tray item.
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public slots:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString &service)
    {
        // Nothing is taken out again and a repeated name is added again, so the property lists
        // registrations in the order they came, not the items alive now.
        m_items.append(service);
        say(QStringLiteral("item %1 %2").arg(message().service(), service));
    }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString &) {}

private:
    QStringList m_items;
};

class FakeNotifications : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public slots:
    // QtDBus builds the method's D-Bus signature from the C++ types, so the unnamed parameters
    // must stay, in this order, or clients' calls would no longer match.
    Q_SCRIPTABLE uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                             const QStringList &, const QVariantMap &, int)
    {
        // The newlines are replaced after the text is put together, so a body of several lines
        // still makes one output line.
        say(QStringLiteral("notify %1 %2 | %3").arg(message().service(), summary, body).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        // Ids start at 1, as 0 is not a valid notification id. A call that asks to replace an
        // earlier notification gets a new id too.
        return ++m_last;
    }
    Q_SCRIPTABLE QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("actions")}; }
    Q_SCRIPTABLE void CloseNotification(uint) {}
    // The returned string is the first value of the reply and the reference parameters follow in
    // order: name, vendor, version, spec version.
    Q_SCRIPTABLE QString GetServerInformation(QString &vendor, QString &version, QString &spec)
    {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        spec = QStringLiteral("1.2");
        return QStringLiteral("fake-desktop");
    }

private:
    uint m_last = 0;
};

// An adaptor carries one interface, so the player's two interfaces on the same object path need
// two adaptors on one parent.
class PlayerRoot : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(bool CanQuit READ no)
    Q_PROPERTY(bool CanRaise READ no)
public:
    explicit PlayerRoot(QObject *parent) : QDBusAbstractAdaptor(parent) {}
    QString identity() const { return QStringLiteral("Fake Player"); }
    QString desktopEntry() const { return QStringLiteral("fakeplayer"); }
    bool no() const { return false; }
};

class PlayerState : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ status)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume)
public:
    explicit PlayerState(QObject *parent) : QDBusAbstractAdaptor(parent) {}
    QString status() const { return QStringLiteral("Playing"); }
    QVariantMap metadata() const
    {
        // The track id is wrapped as an object path and the artist is a list even for one name,
        // since MPRIS gives those entries these D-Bus types; plain strings would reach the client
        // as another type.
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/fake/track/1")))},
                {QStringLiteral("xesam:title"), QStringLiteral("Steady Song")},
                {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("The Testers")}}};
    }
    double volume() const { return 1.0; }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeWatcher watcher;
    FakeNotifications notifications;
    const auto exported = QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAllProperties;
    // The objects go up before the names, so a client that calls as soon as a name appears finds
    // something to answer it. The chain stops at the first failure, for instance when another
    // process already owns a name.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher, exported) ||
        !bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications, exported) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "fake-desktop: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    // Declared outside the branch so that it outlives the event loop; the adaptors made with new
    // are its children and go with it.
    QObject player;
    if (app.arguments().contains(QStringLiteral("--player"))) {
        new PlayerRoot(&player);
        new PlayerState(&player);
        if (!bus.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), &player, QDBusConnection::ExportAdaptors) ||
            !bus.registerService(QStringLiteral("org.mpris.MediaPlayer2.fakeplayer"))) {
            std::fprintf(stderr, "fake-desktop: %s\n", qPrintable(bus.lastError().message()));
            return 1;
        }
    }
    // Printed once the names are held, so the script can start its clients on this line. Calls
    // that arrive before exec() wait in the connection.
    say(QStringLiteral("ready"));
    return app.exec();
}

#include "fake-desktop.moc"
