#include "LinuxWorkspace.h"

#include "shield/DistractionRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int pidfdOpen(qint64 pid)
{
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
}

bool pidfdSignal(int fd, int sig)
{
    return ::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0) == 0;
}

bool pidfdExited(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

QByteArray readSmall(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return f.read(64 * 1024);
}

Display *dpy(void *d)
{
    return static_cast<Display *>(d);
}

} // namespace

LinuxWorkspace::LinuxWorkspace(QString procRoot, QStringList folders, QObject *parent)
    : QObject(parent), m_proc(procRoot.isEmpty() ? QStringLiteral("/proc") : procRoot), m_folders(std::move(folders)),
      m_uid(::getuid())
{
    m_pool.setMaxThreadCount(1);
    m_poll.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, &LinuxWorkspace::pollForLaunches);
}

LinuxWorkspace::~LinuxWorkspace()
{
    m_pool.waitForDone();
    for (auto &[pid, entry] : m_pidfds)
        ::close(entry.second);
    delete m_x11Notifier;
    if (m_display)
        XCloseDisplay(dpy(m_display));
}

QStringList LinuxWorkspace::applicationFolders() const
{
    return m_folders.isEmpty() ? DesktopEntries::applicationFolders() : m_folders;
}

QList<InstalledAppEntry> LinuxWorkspace::installedApplications() const
{
    return DesktopEntries::installed(DesktopEntries::scan(applicationFolders()));
}

// MARK: desktop entry index

std::shared_ptr<const QHash<QString, DesktopEntries::Entry>> LinuxWorkspace::index() const
{
    QMutexLocker lock(&m_indexMutex);
    if (!m_index && !m_indexLoading) {
        m_indexLoading = true;
        lock.unlock();
        refreshIndexLater();
        lock.relock();
    }
    return m_index;
}

void LinuxWorkspace::waitForIndex()
{
    index();
    m_pool.waitForDone();
}

void LinuxWorkspace::refreshIndexLater() const
{
    // Reading every entry takes a while; the process list answers with what it has meanwhile.
    const QStringList folders = applicationFolders();
    m_pool.start([this, folders] {
        auto map = std::make_shared<QHash<QString, DesktopEntries::Entry>>();
        QHash<QString, QString> programs;
        for (const DesktopEntries::Entry &e : DesktopEntries::scan(folders)) {
            if (e.hidden && !e.isApplication)
                continue;
            map->insert(e.id, e);
            if (!e.program.isEmpty() && !e.hidden && !programs.contains(e.program))
                programs.insert(e.program, e.id);
        }
        QMutexLocker lock(&m_indexMutex);
        m_index = map;
        m_programToId = programs;
        m_indexLoading = false;
    });
}

// MARK: processes

QList<qint64> LinuxWorkspace::userPids() const
{
    QList<qint64> pids;
    const QDir dir(m_proc);
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok || pid <= 0 || (!onlyPids.isEmpty() && !onlyPids.contains(pid)))
            continue;
        struct stat st;
        if (::stat(QFile::encodeName(dir.filePath(name)).constData(), &st) != 0 || st.st_uid != m_uid)
            continue;
        pids.append(pid);
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

quint64 LinuxWorkspace::readStartTime(qint64 pid, qint64 *parent, QString *comm) const
{
    const QByteArray stat = readSmall(m_proc + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/stat"));
    // "pid (comm) state ppid ..." where comm may hold spaces and parentheses.
    const int open = int(stat.indexOf('('));
    const int close = int(stat.lastIndexOf(')'));
    if (open < 0 || close < open)
        return 0;
    if (comm)
        *comm = QString::fromUtf8(stat.mid(open + 1, close - open - 1));
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // After the comm: field 3 is the state, 4 the parent, 22 the start time.
    if (fields.size() < 20)
        return 0;
    if (parent)
        *parent = fields.at(1).toLongLong();
    return fields.at(19).toULongLong();
}

QString LinuxWorkspace::matchId(qint64 pid, const QString &exe, const QString &comm, bool *sandboxed) const
{
    const QString base = m_proc + QLatin1Char('/') + QString::number(pid);
    QString unitId;
    bool flatpak = false;
    for (const QByteArray &line : readSmall(base + QStringLiteral("/cgroup")).split('\n')) {
        const QString unit = QString::fromUtf8(line.mid(line.lastIndexOf('/') + 1));
        const QString id = DesktopEntries::idFromUnit(unit);
        if (!id.isEmpty()) {
            unitId = id;
            flatpak = unit.startsWith(QLatin1String("app-flatpak-"));
        }
    }
    if (sandboxed)
        *sandboxed = flatpak;
    if (flatpak)
        return unitId;

    const auto idx = index();
    QMutexLocker lock(&m_indexMutex);
    if (idx) {
        const QString byExe = m_programToId.value(exe);
        if (!byExe.isEmpty())
            return byExe;
        // A wrapper script's process runs the interpreter; its script path comes first in the
        // command line.
        const QList<QByteArray> args = readSmall(base + QStringLiteral("/cmdline")).split('\0');
        for (int i = 0; i < std::min<int>(2, int(args.size())); ++i) {
            const QString arg = QString::fromLocal8Bit(args.at(i));
            if (!arg.startsWith(QLatin1Char('/')))
                continue;
            const QString canonical = QFileInfo(arg).canonicalFilePath();
            const QString id = m_programToId.value(canonical.isEmpty() ? arg : canonical);
            if (!id.isEmpty())
                return id;
        }
        if (!unitId.isEmpty() && idx->contains(unitId))
            return unitId;
        if (idx->contains(comm) && !idx->value(comm).hidden)
            return comm;
    }
    return unitId;
}

std::optional<LinuxWorkspace::ProcInfo> LinuxWorkspace::info(qint64 pid)
{
    qint64 parent = 0;
    QString comm;
    const quint64 start = readStartTime(pid, &parent, &comm);
    if (start == 0)
        return std::nullopt;
    const auto cached = m_procCache.constFind(pid);
    // Judged once per process, and again only if that was before the entries were read.
    if (cached != m_procCache.constEnd() && cached->startTime == start && (cached->matchedWithIndex || !index()))
        return *cached;
    ProcInfo p;
    p.startTime = start;
    p.parent = parent;
    p.comm = comm;
    p.exe = QFileInfo(m_proc + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/exe")).symLinkTarget();
    p.matchedWithIndex = index() != nullptr;
    p.id = matchId(pid, p.exe, comm, &p.sandboxed);
    m_procCache.insert(pid, p);
    return p;
}

std::optional<RunningApp> LinuxWorkspace::application(qint64 pid)
{
    const auto p = info(pid);
    if (!p)
        return std::nullopt;
    RunningApp app;
    app.pid = pid;
    app.startTime = p->startTime;
    app.bundleID = p->id;
    app.bundlePath = p->exe;
    app.localizedName = p->comm;
    if (const auto idx = index()) {
        const auto it = idx->constFind(p->id);
        if (it != idx->constEnd()) {
            if (!it->name.isEmpty())
                app.localizedName = it->name;
            app.category = DistractionRules::categoryFromDesktopCategories(it->categories);
        }
    }
    if (app.bundleID.isEmpty()) {
        app.policy = RunningApp::Policy::Prohibited;
    } else if (m_display && !p->sandboxed) {
        app.policy = m_knownWindowPids.contains(pid) ? RunningApp::Policy::Regular : RunningApp::Policy::Accessory;
    } else {
        // Without windows to go by (a sandboxed app reports its process id inside the sandbox),
        // the first process of an application stands for it; its helpers (children with the
        // same id) are not quit on their own.
        const auto parentInfo = m_procCache.constFind(p->parent);
        const bool childOfSame = parentInfo != m_procCache.constEnd() && parentInfo->id == p->id
            && readStartTime(p->parent) == parentInfo->startTime;
        app.policy = childOfSame ? RunningApp::Policy::Accessory : RunningApp::Policy::Regular;
    }
    return app;
}

QList<RunningApp> LinuxWorkspace::runningApplications()
{
    openDisplay();
    if (m_display)
        m_knownWindowPids = windowPids();
    const QList<qint64> pids = userPids();
    // Parents first (lower ids usually), so a child's parent is known when it is judged.
    QList<RunningApp> apps;
    QSet<qint64> alive;
    for (qint64 pid : pids) {
        alive.insert(pid);
        if (const auto app = application(pid))
            apps.append(*app);
    }
    for (auto it = m_procCache.begin(); it != m_procCache.end();) {
        if (!alive.contains(it.key()))
            it = m_procCache.erase(it);
        else
            ++it;
    }
    for (auto it = m_pidfds.begin(); it != m_pidfds.end();) {
        if (pidfdExited(it->second.second)) {
            ::close(it->second.second);
            it = m_pidfds.erase(it);
        } else {
            ++it;
        }
    }
    return apps;
}

// MARK: quitting

int LinuxWorkspace::pidfdFor(const RunningApp &app)
{
    const auto it = m_pidfds.find(app.pid);
    if (it != m_pidfds.end()) {
        if (it->second.first == app.startTime)
            return it->second.second;
        dropPidfd(app.pid);
    }
    const int fd = pidfdOpen(app.pid);
    if (fd < 0)
        return -1;
    // The descriptor pins one process; make sure it is the one we were shown.
    if (readStartTime(app.pid) != app.startTime) {
        ::close(fd);
        return -1;
    }
    m_pidfds[app.pid] = {app.startTime, fd};
    return fd;
}

void LinuxWorkspace::dropPidfd(qint64 pid)
{
    const auto it = m_pidfds.find(pid);
    if (it == m_pidfds.end())
        return;
    ::close(it->second.second);
    m_pidfds.erase(it);
}

bool LinuxWorkspace::isTerminated(const RunningApp &app)
{
    const auto it = m_pidfds.find(app.pid);
    if (it != m_pidfds.end() && it->second.first == app.startTime)
        return pidfdExited(it->second.second);
    return readStartTime(app.pid) != app.startTime;
}

bool LinuxWorkspace::terminate(const RunningApp &app)
{
    const int fd = pidfdFor(app);
    return fd >= 0 && pidfdSignal(fd, SIGTERM);
}

void LinuxWorkspace::forceTerminate(const RunningApp &app)
{
    const int fd = pidfdFor(app);
    if (fd >= 0 && !pidfdExited(fd))
        pidfdSignal(fd, SIGKILL);
}

// MARK: events

int LinuxWorkspace::addObserver(Event event, Observer observer)
{
    openDisplay();
    const int token = ++m_lastToken;
    m_observers[token] = {event, std::move(observer)};
    if (m_display) {
        m_knownWindowPids = windowPids();
    } else if (!m_poll.isActive()) {
        const QList<qint64> pids = userPids();
        m_knownPids = QSet<qint64>(pids.begin(), pids.end());
        m_poll.start();
    }
    return token;
}

void LinuxWorkspace::removeObserver(int token)
{
    m_observers.erase(token);
    if (m_observers.empty())
        m_poll.stop();
}

void LinuxWorkspace::notify(Event event, qint64 pid)
{
    const std::optional<RunningApp> app = application(pid);
    const auto copy = m_observers;
    for (const auto &[token, entry] : copy) {
        if (entry.first == event && m_observers.count(token))
            entry.second(app);
    }
}

void LinuxWorkspace::pollForLaunches()
{
    const QList<qint64> pids = userPids();
    QSet<qint64> now(pids.begin(), pids.end());
    for (qint64 pid : pids) {
        if (!m_knownPids.contains(pid))
            notify(Event::Launched, pid);
    }
    m_knownPids = now;
}

void LinuxWorkspace::openDisplay()
{
    if (m_display || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    if (m_triedDisplay)
        return;
    m_triedDisplay = true;
    // Under Wayland the X server sees only some of the windows; without a window manager that
    // keeps a client list it sees none. Both fall back to reading processes alone.
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    const Atom clientList = XInternAtom(d, "_NET_CLIENT_LIST", True);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const bool managed = clientList != None
        && XGetWindowProperty(d, DefaultRootWindow(d), clientList, 0, 0, False, AnyPropertyType, &type, &format, &count,
                              &after, &data) == Success
        && type != None;
    if (data)
        XFree(data);
    if (!managed) {
        XCloseDisplay(d);
        return;
    }
    m_display = d;
    m_atomClientList = clientList;
    m_atomActive = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    m_atomPid = XInternAtom(d, "_NET_WM_PID", False);
    XSelectInput(d, DefaultRootWindow(d), PropertyChangeMask);
    XFlush(d);
    m_x11Notifier = new QSocketNotifier(ConnectionNumber(d), QSocketNotifier::Read);
    connect(m_x11Notifier, &QSocketNotifier::activated, this, &LinuxWorkspace::handleX11Events);
}

namespace {
QList<unsigned long> windowProperty(Display *d, Window w, Atom property, Atom type)
{
    QList<unsigned long> values;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 4096, False, type, &actualType, &format, &count, &after, &data) == Success
        && data) {
        if (format == 32) {
            const auto *longs = reinterpret_cast<unsigned long *>(data);
            for (unsigned long i = 0; i < count; ++i)
                values.append(longs[i]);
        }
        XFree(data);
    }
    return values;
}
} // namespace

QSet<qint64> LinuxWorkspace::windowPids()
{
    QSet<qint64> pids;
    if (!m_display)
        return pids;
    Display *d = dpy(m_display);
    for (unsigned long w : windowProperty(d, DefaultRootWindow(d), m_atomClientList, XA_WINDOW)) {
        const QList<unsigned long> pid = windowProperty(d, Window(w), m_atomPid, XA_CARDINAL);
        if (!pid.isEmpty())
            pids.insert(qint64(pid.first()));
    }
    return pids;
}

qint64 LinuxWorkspace::activeWindowPid()
{
    Display *d = dpy(m_display);
    const QList<unsigned long> active = windowProperty(d, DefaultRootWindow(d), m_atomActive, XA_WINDOW);
    if (active.isEmpty() || active.first() == 0)
        return 0;
    const QList<unsigned long> pid = windowProperty(d, Window(active.first()), m_atomPid, XA_CARDINAL);
    return pid.isEmpty() ? 0 : qint64(pid.first());
}

void LinuxWorkspace::handleX11Events()
{
    Display *d = dpy(m_display);
    bool clientsChanged = false, activeChanged = false;
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != PropertyNotify)
            continue;
        if (e.xproperty.atom == m_atomClientList)
            clientsChanged = true;
        else if (e.xproperty.atom == m_atomActive)
            activeChanged = true;
    }
    if (m_observers.empty())
        return;
    if (clientsChanged) {
        const QSet<qint64> now = windowPids();
        const QSet<qint64> added = now - m_knownWindowPids;
        m_knownWindowPids = now;
        for (qint64 pid : added)
            notify(Event::Launched, pid);
    }
    if (activeChanged) {
        m_knownWindowPids = windowPids();
        if (const qint64 pid = activeWindowPid())
            notify(Event::Activated, pid);
    }
}
