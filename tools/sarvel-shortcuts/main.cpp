// sarvel-shortcuts: a small shortcuts library for the Do Not Disturb shortcuts.
//   list                                        names of the added shortcuts, one a line
//   sign --mode anyone --input IN --output OUT  checks a shortcut file and writes it out for adding
//   import FILE                                 adds a signed shortcut file to the library
//   run NAME                                    runs an added shortcut (Set Focus: Do Not Disturb)
//   can-switch                                  whether this desktop has a switch "run" can use;
//                                               changes nothing
// Do Not Disturb goes through the running desktop's own switch (XDG_CURRENT_DESKTOP): GNOME's
// banners setting, XFCE's and MATE's do-not-disturb, Cinnamon's notification display; KDE and
// any other desktop whose notification server offers it get the server's Inhibit call, held by a
// small background process until switched off. What the switch held before "on" is kept in a
// state file, and "off" puts exactly that back.

#include "shield/BinaryPropertyList.h"
#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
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
    QString why;
    if (!f.open(QIODevice::WriteOnly) || !AtomicFile::finish(f, bytes, &why)) {
        error = QStringLiteral("Couldn't write %1: %2").arg(path, why.isEmpty() ? f.errorString() : why);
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

struct Outcome
{
    bool ok = false;
    QString output;
};

Outcome runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return {false, p.errorString()};
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return {false, QStringLiteral("no answer")};
    }
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, QString::fromUtf8(p.readAll()).trimmed()};
}

// One desktop setting that holds Do Not Disturb.
struct Setting
{
    QString mechanism; // the name kept in the state file
    QString tool; // "gsettings" or "xfconf-query"
    QString schema; // a GSettings schema, or an xfconf channel
    QString key; // a GSettings key, or an xfconf property
    QString quietValue; // the value that means Do Not Disturb

    QStringList getArgs() const
    {
        if (tool == QLatin1String("gsettings"))
            return {QStringLiteral("get"), schema, key};
        return {QStringLiteral("-c"), schema, QStringLiteral("-p"), key};
    }
    QStringList setArgs(const QString &value) const
    {
        if (tool == QLatin1String("gsettings"))
            return {QStringLiteral("set"), schema, key, value};
        return {QStringLiteral("-c"),
                schema,
                QStringLiteral("-p"),
                key,
                QStringLiteral("-n"),
                QStringLiteral("-t"),
                QStringLiteral("bool"),
                QStringLiteral("-s"),
                value};
    }
    bool available() const
    {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return false;
        if (tool == QLatin1String("gsettings")) {
            const Outcome w = runTool(tool, {QStringLiteral("writable"), schema, key});
            return w.ok && w.output == QLatin1String("true");
        }
        // An xfconf property that was never set reads as missing; the channel must answer.
        return runTool(tool, {QStringLiteral("-c"), schema, QStringLiteral("-l")}).ok;
    }
    // The current value; empty when the property was never set (xfconf), nothing on failure.
    std::optional<QString> read() const
    {
        const Outcome o = runTool(tool, getArgs());
        if (o.ok)
            return o.output;
        if (tool == QLatin1String("xfconf-query"))
            return QString();
        return std::nullopt;
    }
    Outcome write(const QString &value) const
    {
        if (value.isEmpty() && tool == QLatin1String("xfconf-query"))
            return runTool(tool, {QStringLiteral("-c"), schema, QStringLiteral("-p"), key, QStringLiteral("-r")});
        return runTool(tool, setArgs(value));
    }
};

const QList<Setting> &settings()
{
    static const QList<Setting> list = {
        {QStringLiteral("gnome"), QStringLiteral("gsettings"), QStringLiteral("org.gnome.desktop.notifications"),
         QStringLiteral("show-banners"), QStringLiteral("false")},
        {QStringLiteral("xfce"), QStringLiteral("xfconf-query"), QStringLiteral("xfce4-notifyd"),
         QStringLiteral("/do-not-disturb"), QStringLiteral("true")},
        {QStringLiteral("mate"), QStringLiteral("gsettings"), QStringLiteral("org.mate.NotificationDaemon"),
         QStringLiteral("do-not-disturb"), QStringLiteral("true")},
        {QStringLiteral("cinnamon"), QStringLiteral("gsettings"), QStringLiteral("org.cinnamon.desktop.notifications"),
         QStringLiteral("display-notifications"), QStringLiteral("false")},
    };
    return list;
}

std::optional<Setting> settingNamed(const QString &mechanism)
{
    for (const Setting &s : settings()) {
        if (s.mechanism == mechanism)
            return s;
    }
    return std::nullopt;
}

// The mechanism the running desktop answers to: a setting's name or "inhibit"; empty when
// the desktop is not one we know.
QString desktopMechanism()
{
    for (const QString &raw : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString d = raw.trimmed().toLower();
        if (d == QLatin1String("gnome") || d == QLatin1String("gnome-flashback") || d == QLatin1String("gnome-classic") ||
            d == QLatin1String("unity") || d == QLatin1String("pop"))
            return QStringLiteral("gnome");
        if (d == QLatin1String("kde"))
            return QStringLiteral("inhibit");
        if (d == QLatin1String("xfce"))
            return QStringLiteral("xfce");
        if (d == QLatin1String("mate"))
            return QStringLiteral("mate");
        if (d == QLatin1String("x-cinnamon") || d == QLatin1String("cinnamon"))
            return QStringLiteral("cinnamon");
    }
    return {};
}

bool notificationsCanInhibit(QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kNotifications))
        return false;
    QDBusInterface introspect(kNotifications, kNotificationsPath, QStringLiteral("org.freedesktop.DBus.Introspectable"), bus);
    const QDBusReply<QString> xml = introspect.call(QStringLiteral("Introspect"));
    return xml.isValid() && xml.value().contains(QLatin1String("name=\"Inhibit\""));
}

// MARK: what "on" changed

struct State
{
    QString mechanism;
    QString previous; // the setting's value before "on"; empty when it had none
};

QString statePath()
{
    return QDir(libraryFolder()).filePath(QStringLiteral("do-not-disturb.json"));
}

std::optional<State> readState()
{
    QFile f(statePath());
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(f.read(64 * 1024)).object();
    const QString mechanism = o.value(QStringLiteral("mechanism")).toString();
    if (mechanism != QLatin1String("inhibit") && !settingNamed(mechanism))
        return std::nullopt;
    return State{mechanism, o.value(QStringLiteral("previous")).toString()};
}

bool writeState(const State &state, QString &error)
{
    if (!QDir().mkpath(libraryFolder())) {
        error = QStringLiteral("Couldn't create %1.").arg(libraryFolder());
        return false;
    }
    const QJsonObject o{{QStringLiteral("mechanism"), state.mechanism}, {QStringLiteral("previous"), state.previous}};
    return writeFile(statePath(), QJsonDocument(o).toJson(QJsonDocument::Compact), error);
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
    if (bus.interface()->isServiceRegistered(kHolderService))
        return 0; // another holder already keeps it on
    QDBusInterface notifications(kNotifications, kNotificationsPath, kNotifications, bus);
    const QDBusReply<uint> cookie = notifications.call(QStringLiteral("Inhibit"), QStringLiteral("sarvel"),
                                                       QStringLiteral("Focus session"), QVariantMap());
    if (!cookie.isValid())
        return fail(QStringLiteral("The notification server refused to hold notifications: %1").arg(cookie.error().message()));
    // The name tells "run" that notifications are held, so it is taken only once they are.
    if (!bus.registerService(kHolderService)) {
        notifications.call(QStringLiteral("UnInhibit"), cookie.value());
        return 0;
    }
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

const QString kNoSwitch = QStringLiteral("This desktop has no Do Not Disturb switch Sarvel can use.");

// The switch "on" would use here, read without changing anything; empty when there is none.
QString usableMechanism(QDBusConnection &bus)
{
    QString mechanism = desktopMechanism();
    // A desktop setting that is missing here falls back to the notification server.
    if (const auto s = settingNamed(mechanism); s && !s->available())
        mechanism.clear();
    if (mechanism.isEmpty() || mechanism == QLatin1String("inhibit"))
        mechanism = notificationsCanInhibit(bus) ? QStringLiteral("inhibit") : QString();
    return mechanism;
}

int canSwitch()
{
    // What an earlier "on" holds can always be switched back.
    if (readState())
        return 0;
    QDBusConnection bus = QDBusConnection::sessionBus();
    return usableMechanism(bus).isEmpty() ? fail(kNoSwitch) : 0;
}

int switchOn()
{
    const std::optional<State> held = readState();
    QDBusConnection bus = QDBusConnection::sessionBus();
    QString mechanism = held ? held->mechanism : usableMechanism(bus);
    if (mechanism.isEmpty())
        return fail(kNoSwitch);
    if (mechanism == QLatin1String("inhibit")) {
        QString error;
        if (!held && !writeState({mechanism, QString()}, error))
            return fail(error);
        const int status = setInhibited(bus, true);
        if (status != 0 && !held)
            QFile::remove(statePath());
        return status;
    }
    const Setting setting = *settingNamed(mechanism);
    if (!held) {
        // What the student had comes first to disk, so a crash after the change can still undo it.
        const std::optional<QString> before = setting.read();
        if (!before)
            return fail(QStringLiteral("Couldn't read the desktop's notification setting."));
        QString error;
        if (!writeState({mechanism, *before}, error))
            return fail(error);
    }
    const Outcome set = setting.write(setting.quietValue);
    const std::optional<QString> now = set.ok ? setting.read() : std::nullopt;
    if (!set.ok || now != setting.quietValue) {
        if (!held)
            QFile::remove(statePath());
        return fail(QStringLiteral("Couldn't change the desktop's notification setting: %1")
                        .arg(set.ok ? QStringLiteral("it didn't keep the new value") : set.output));
    }
    return 0;
}

int switchOff()
{
    const std::optional<State> held = readState();
    if (!held)
        return 0; // nothing of ours is on
    if (held->mechanism == QLatin1String("inhibit")) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        const int status = setInhibited(bus, false);
        if (status == 0)
            QFile::remove(statePath());
        return status;
    }
    const Setting setting = *settingNamed(held->mechanism);
    const Outcome restored = setting.write(held->previous);
    if (!restored.ok)
        return fail(QStringLiteral("Couldn't change the desktop's notification setting: %1").arg(restored.output));
    QFile::remove(statePath());
    return 0;
}

int run(const QString &name)
{
    QByteArray bytes;
    QString error;
    if (name.contains(QLatin1Char('/')) ||
        !readFile(QDir(libraryFolder()).filePath(name + QStringLiteral(".shortcut")), bytes, error))
        return fail(QStringLiteral("No shortcut named \"%1\".").arg(name));
    const std::optional<bool> on = focusWish(bytes);
    if (!on)
        return fail(QStringLiteral("\"%1\" holds no Set Focus action.").arg(name));
    return *on ? switchOn() : switchOff();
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
    if (command == QLatin1String("can-switch") && args.size() == 1)
        return canSwitch();
    if (command == QLatin1String("hold"))
        return hold(app);
    return fail(QStringLiteral("Usage: sarvel-shortcuts list | sign --mode anyone --input FILE --output FILE | import FILE | "
                               "run NAME | can-switch"),
                64);
}
