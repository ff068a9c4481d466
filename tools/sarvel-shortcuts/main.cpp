// sarvel-shortcuts: a small shortcuts library for the Do Not Disturb shortcuts.
//   list                                        names of the added shortcuts, one a line
//   sign --mode anyone --input IN --output OUT  checks a shortcut file and writes it out for adding
//   import FILE                                 adds a signed shortcut file to the library
//   run NAME                                    runs an added shortcut (Set Focus: Do Not Disturb)
// Do Not Disturb is GNOME's notification banners setting where it exists, else the notification
// server's Inhibit call, held by a small background process until switched off.

#include "shield/BinaryPropertyList.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kHolderService = QStringLiteral("com.sarvel.SarvelMeboApp.FocusHold");
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

int fail(const QString &message, int status = 1)
{
    QTextStream(stderr) << message << '\n';
    return status;
}

QString libraryFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("sarvel-shortcuts"));
}

// The name a shortcut file is added under: its file name without ".shortcut".
QString shortcutName(const QString &file)
{
    QString name = QFileInfo(file).fileName();
    if (name.endsWith(QLatin1String(".shortcut")))
        name.chop(9);
    return name;
}

// The Set Focus action's wish, or nothing when the file is not such a shortcut.
std::optional<bool> focusWish(const QByteArray &bytes)
{
    const QVariantMap top = BinaryPropertyList::decode(bytes).toMap();
    for (const QVariant &a : top.value(QStringLiteral("WFWorkflowActions")).toList()) {
        const QVariantMap action = a.toMap();
        if (action.value(QStringLiteral("WFWorkflowActionIdentifier")).toString() != QLatin1String("is.workflow.actions.dnd.set"))
            continue;
        const QVariant enabled = action.value(QStringLiteral("WFWorkflowActionParameters")).toMap().value(QStringLiteral("Enabled"));
        if (!enabled.isValid())
            return std::nullopt;
        return enabled.toLongLong() != 0;
    }
    return std::nullopt;
}

bool readFile(const QString &path, QByteArray &bytes, QString &error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Couldn't read %1: %2").arg(path, f.errorString());
        return false;
    }
    // A shortcut file is a few hundred bytes; anything far larger is not one.
    constexpr qint64 maxSize = 1024 * 1024;
    bytes = f.read(maxSize + 1);
    if (bytes.size() > maxSize) {
        error = QStringLiteral("%1 is too large to be a shortcut file.").arg(path);
        return false;
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString &error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        error = QStringLiteral("Couldn't write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

int list()
{
    QTextStream out(stdout);
    const QDir dir(libraryFolder());
    for (const QString &file : dir.entryList({QStringLiteral("*.shortcut")}, QDir::Files, QDir::Name))
        out << shortcutName(file) << '\n';
    return 0;
}

int sign(const QStringList &args)
{
    const int in = int(args.indexOf(QStringLiteral("--input")));
    const int outIndex = int(args.indexOf(QStringLiteral("--output")));
    const int mode = int(args.indexOf(QStringLiteral("--mode")));
    if (in < 0 || outIndex < 0 || in + 1 >= args.size() || outIndex + 1 >= args.size())
        return fail(QStringLiteral("Usage: sarvel-shortcuts sign --mode anyone --input FILE --output FILE"), 64);
    if (mode >= 0 && args.value(mode + 1) != QLatin1String("anyone"))
        return fail(QStringLiteral("Only the signing mode \"anyone\" is supported."), 64);
    QByteArray bytes;
    QString error;
    if (!readFile(args.at(in + 1), bytes, error))
        return fail(error);
    if (!focusWish(bytes))
        return fail(QStringLiteral("%1 is not a Do Not Disturb shortcut.").arg(args.at(in + 1)));
    if (!writeFile(args.at(outIndex + 1), bytes, error))
        return fail(error);
    return 0;
}

int import(const QString &file)
{
    QByteArray bytes;
    QString error;
    if (!readFile(file, bytes, error))
        return fail(error);
    if (!focusWish(bytes))
        return fail(QStringLiteral("%1 is not a Do Not Disturb shortcut.").arg(file));
    const QString name = shortcutName(file);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return fail(QStringLiteral("The shortcut has no usable name."));
    if (!QDir().mkpath(libraryFolder()))
        return fail(QStringLiteral("Couldn't create %1.").arg(libraryFolder()));
    if (!writeFile(QDir(libraryFolder()).filePath(name + QStringLiteral(".shortcut")), bytes, error))
        return fail(error);
    return 0;
}

bool gnomeBannersAvailable()
{
    QProcess p;
    p.start(QStringLiteral("gsettings"), {QStringLiteral("writable"), QStringLiteral("org.gnome.desktop.notifications"),
                                          QStringLiteral("show-banners")});
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
        && QString::fromUtf8(p.readAllStandardOutput()).trimmed() == QLatin1String("true");
}

int setGnomeBanners(bool show)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("gsettings"), {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.notifications"),
                                          QStringLiteral("show-banners"), show ? QStringLiteral("true") : QStringLiteral("false")});
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return fail(QStringLiteral("The desktop's notification setting didn't answer."));
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return fail(QStringLiteral("Couldn't change the desktop's notification setting: %1")
                        .arg(QString::fromUtf8(p.readAll()).trimmed()));
    return 0;
}

bool notificationsCanInhibit(QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kNotifications))
        return false;
    QDBusInterface introspect(kNotifications, kNotificationsPath, QStringLiteral("org.freedesktop.DBus.Introspectable"), bus);
    const QDBusReply<QString> xml = introspect.call(QStringLiteral("Introspect"));
    return xml.isValid() && xml.value().contains(QLatin1String("name=\"Inhibit\""));
}

int g_signalPipe[2] = {-1, -1};
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

// Holds a notification inhibition for as long as it runs; the server drops it when we go.
int hold(QCoreApplication &app)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerService(kHolderService))
        return 0; // another holder already keeps it on
    QDBusInterface notifications(kNotifications, kNotificationsPath, kNotifications, bus);
    const QDBusReply<uint> cookie = notifications.call(QStringLiteral("Inhibit"), QStringLiteral("sarvel"),
                                                       QStringLiteral("Focus session"), QVariantMap());
    if (!cookie.isValid())
        return fail(QStringLiteral("The notification server refused to hold notifications: %1").arg(cookie.error().message()));
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        struct sigaction sa = {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }
    app.exec();
    notifications.call(QStringLiteral("UnInhibit"), cookie.value());
    return 0;
}

int setInhibited(QDBusConnection &bus, bool on)
{
    QDBusConnectionInterface *iface = bus.interface();
    const bool holding = iface->isServiceRegistered(kHolderService);
    if (on) {
        if (holding)
            return 0;
        qint64 pid = 0;
        if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {QStringLiteral("hold")}, QString(), &pid))
            return fail(QStringLiteral("Couldn't start holding notifications."));
        for (int i = 0; i < 50; ++i) {
            if (iface->isServiceRegistered(kHolderService))
                return 0;
            ::usleep(100 * 1000);
        }
        return fail(QStringLiteral("The notification server didn't confirm Do Not Disturb."));
    }
    if (!holding)
        return 0;
    const QDBusReply<uint> pid = iface->servicePid(kHolderService);
    if (!pid.isValid() || pid.value() == 0)
        return fail(QStringLiteral("Couldn't find the process holding notifications."));
    ::kill(pid_t(pid.value()), SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (!iface->isServiceRegistered(kHolderService))
            return 0;
        ::usleep(100 * 1000);
    }
    return fail(QStringLiteral("Notifications are still held."));
}

int run(const QString &name)
{
    QByteArray bytes;
    QString error;
    if (name.contains(QLatin1Char('/')) || !readFile(QDir(libraryFolder()).filePath(name + QStringLiteral(".shortcut")), bytes, error))
        return fail(QStringLiteral("No shortcut named \"%1\".").arg(name));
    const std::optional<bool> on = focusWish(bytes);
    if (!on)
        return fail(QStringLiteral("\"%1\" holds no Set Focus action.").arg(name));
    if (gnomeBannersAvailable())
        return setGnomeBanners(!*on);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (notificationsCanInhibit(bus))
        return setInhibited(bus, *on);
    return fail(QStringLiteral("This desktop has no Do Not Disturb switch Sarvel can use."));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (command == QLatin1String("list"))
        return list();
    if (command == QLatin1String("sign"))
        return sign(args.mid(1));
    if (command == QLatin1String("import") && args.size() == 2)
        return import(args.at(1));
    if (command == QLatin1String("run") && args.size() == 2)
        return run(args.at(1));
    if (command == QLatin1String("hold"))
        return hold(app);
    return fail(QStringLiteral("Usage: sarvel-shortcuts list | sign --mode anyone --input FILE --output FILE | import FILE | run NAME"), 64);
}
