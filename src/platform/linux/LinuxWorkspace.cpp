#include "LinuxWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QRegularExpression>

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

bool isFakeProc(const QString &root)
{
    return root != QLatin1String("/proc");
}

QStringList cmdline(const QByteArray &bytes)
{
    QStringList argv;
    for (const QByteArray &a : bytes.split('\0'))
        argv.append(QString::fromLocal8Bit(a));
    while (!argv.isEmpty() && argv.last().isEmpty())
        argv.removeLast();
    return argv;
}

// The application id in a Flatpak sandbox's "/.flatpak-info".
QString flatpakIdFrom(const QByteArray &info)
{
    bool inApplication = false;
    for (const QByteArray &raw : info.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inApplication = line == "[Application]";
            continue;
        }
        if (inApplication && line.startsWith("name=")) {
            const QString id = QString::fromUtf8(line.mid(5)).trimmed();
            static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_.-]+$"));
            return valid.match(id).hasMatch() ? id : QString();
        }
    }
    return {};
}

bool neverQuitEntry(const DesktopEntries::Entry &e, const DesktopEntries::Rules &rules)
{
    static const QStringList kinds = {QStringLiteral("WebBrowser"), QStringLiteral("FileManager"),
                                      QStringLiteral("TerminalEmulator")};
    for (const QString &k : kinds) {
        if (e.categories.contains(k))
            return true;
    }
    return rules.neverQuitIds.contains(e.id);
}

// The one id a group of entries running the same thing stands for: the only one, else the only
// one started without arguments; none when that leaves a doubt.
QString soleId(const QList<DesktopEntries::Entry> &candidates)
{
    QSet<QString> all, plain;
    for (const DesktopEntries::Entry &e : candidates) {
        all.insert(e.id);
        if (e.plainLaunch)
            plain.insert(e.id);
    }
    if (all.size() == 1)
        return *all.begin();
    if (plain.size() == 1)
        return *plain.begin();
    return {};
}

// Folders many unrelated programs share: lying beside a browser there says nothing.
bool sharedProgramFolder(const QString &folder)
{
    static const QStringList fixed = {QStringLiteral("/bin"),
                                      QStringLiteral("/sbin"),
                                      QStringLiteral("/usr/bin"),
                                      QStringLiteral("/usr/sbin"),
                                      QStringLiteral("/usr/local/bin"),
                                      QStringLiteral("/usr/local/sbin"),
                                      QStringLiteral("/usr/games"),
                                      QStringLiteral("/usr/local/games"),
                                      QStringLiteral("/usr/libexec"),
                                      QStringLiteral("/usr/lib"),
                                      QStringLiteral("/opt")};
    if (fixed.contains(folder))
        return true;
    const QStringList path = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &p : path) {
        if (QDir::cleanPath(p) == folder || QFileInfo(p).canonicalFilePath() == folder)
            return true;
    }
    return false;
}

// Whether the file is a script the kernel hands to an interpreter ("#!").
bool isScriptFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(2) == "#!";
}

QString exeLink(const QString &procDir)
{
    QString exe = QFileInfo(procDir + QStringLiteral("/exe")).symLinkTarget();
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    return exe;
}

// The running application no application stands for: what is in front when no window is active
// or the active one is no application's.
RunningApp nothingInFront()
{
    RunningApp none;
    none.policy = RunningApp::Policy::Regular;
    none.neverQuit = true;
    return none;
}

} // namespace

LinuxWorkspace::LinuxWorkspace(DesktopEntries::Rules rules, Worker &entries, QString procRoot, QStringList folders,
                               QObject *parent)
    : QObject(parent),
      m_rules(std::move(rules)),
      m_proc(procRoot.isEmpty() ? QStringLiteral("/proc") : procRoot),
      m_folders(std::move(folders)),
      m_uid(::getuid()),
      m_ownExe(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath()),
      m_pool(&entries)
{
    m_poll.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, &LinuxWorkspace::pollForLaunches);
}

LinuxWorkspace::~LinuxWorkspace()
{
    m_pool->finish("LinuxWorkspace");
    for (auto &[pid, entry] : m_pidfds)
        ::close(entry.second);
    delete m_x11Notifier;
}

QStringList LinuxWorkspace::applicationFolders() const
{
    return m_folders.isEmpty() ? DesktopEntries::applicationFolders() : m_folders;
}

QList<InstalledAppEntry> LinuxWorkspace::installedApplications() const
{
    return DesktopEntries::installed(DesktopEntries::scan(applicationFolders()), m_rules);
}

// --- Desktop entry index

std::shared_ptr<const LinuxWorkspace::Index> LinuxWorkspace::index() const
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

void LinuxWorkspace::readEntries()
{
    index();
}

void LinuxWorkspace::refreshIndexLater() const
{
    // Reading every entry takes a while; the process list answers with what it has meanwhile.
    // The reading touches nothing of this workspace, which may be gone before it ends.
    const QStringList folders = applicationFolders();
    auto *self = const_cast<LinuxWorkspace *>(this);
    m_pool->run(self, [folders, rules = m_rules] {
        auto idx = std::make_shared<Index>();
        QHash<QString, QList<DesktopEntries::Entry>> byProgram, byFlatpak, byClass;
        for (const DesktopEntries::Entry &e : DesktopEntries::scan(folders)) {
            if (e.hidden && !e.isApplication)
                continue;
            idx->entries.insert(e.id, e);
            if (neverQuitEntry(e, rules)) {
                idx->neverQuitIds.insert(e.id);
                if (!e.program.isEmpty())
                    idx->neverQuitPrograms.insert(e.program);
                if (!e.flatpakId.isEmpty())
                    idx->neverQuitFlatpaks.insert(e.flatpakId);
            }
            if (e.hidden)
                continue;
            if (!e.webAppClass.isEmpty()) {
                // A web app never names a process: its program is the browser.
                if (!e.program.isEmpty() || !e.flatpakId.isEmpty())
                    idx->webApps.append({e.id, e.webAppClass, e.program, e.flatpakId});
                continue;
            }
            if (!e.program.isEmpty())
                byProgram[e.program].append(e);
            if (!e.flatpakId.isEmpty())
                byFlatpak[e.flatpakId].append(e);
            if (!e.startupWMClass.isEmpty())
                byClass[e.startupWMClass.toLower()].append(e);
            if (!e.program.isEmpty() && isScriptFile(e.program)) {
                // A wrapper script execs the real program, which then runs under the same pid.
                idx->launcherScripts.insert(e.program);
                const QFileInfo script(e.program);
                idx->wrappersByName[script.fileName()].append(e.id);
                if (!sharedProgramFolder(script.path()))
                    idx->wrappersByFolder[script.path()].append(e.id);
            }
        }
        for (auto it = byClass.cbegin(); it != byClass.cend(); ++it) {
            const QString id = soleId(it.value());
            if (!id.isEmpty())
                idx->byWindowClass.insert(it.key(), id);
        }
        for (auto it = byProgram.cbegin(); it != byProgram.cend(); ++it) {
            const QString id = soleId(it.value());
            if (!id.isEmpty())
                idx->byProgram.insert(it.key(), id);
        }
        for (auto it = byFlatpak.cbegin(); it != byFlatpak.cend(); ++it) {
            QString id = soleId(it.value());
            for (const DesktopEntries::Entry &e : it.value()) {
                if (id.isEmpty() && e.id == it.key())
                    id = e.id;
            }
            if (!id.isEmpty())
                idx->byFlatpak.insert(it.key(), id);
        }
        return std::shared_ptr<const Index>(std::move(idx));
    }, [self](std::shared_ptr<const Index> idx) {
        QMutexLocker lock(&self->m_indexMutex);
        self->m_index = std::move(idx);
        self->m_indexLoading = false;
    });
}

// --- Processes

QList<qint64> LinuxWorkspace::userPids() const
{
    QList<qint64> pids;
    const QDir dir(m_proc);
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok || pid <= 0 || !inScope(pid))
            continue;
        struct stat st;
        if (::stat(QFile::encodeName(dir.filePath(name)).constData(), &st) != 0 || st.st_uid != m_uid)
            continue;
        pids.append(pid);
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

bool LinuxWorkspace::inScope(qint64 pid) const
{
    if (!onlyPids.isEmpty() && !onlyPids.contains(pid))
        return false;
    if (onlyDescendantsOf <= 0)
        return true;
    qint64 at = pid;
    for (int depth = 0; depth < 64 && at > 0; ++depth) {
        if (at == onlyDescendantsOf)
            return true;
        qint64 parent = 0;
        if (readStartTime(at, &parent) == 0)
            return false;
        at = parent;
    }
    return false;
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

LinuxWorkspace::Identity LinuxWorkspace::identify(qint64 pid) const
{
    const QString base = m_proc + QLatin1Char('/') + QString::number(pid);
    Identity id;
    id.exe = exeLink(base);
    // Inside a Flatpak sandbox the executable's path means nothing outside; the sandbox names the app.
    id.flatpakId = flatpakIdFrom(readSmall(base + QStringLiteral("/root/.flatpak-info")));
    if (!id.flatpakId.isEmpty() || id.exe.isEmpty())
        return id;
    if (DesktopEntries::isInterpreter(id.exe)) {
        QStringList argv = cmdline(readSmall(base + QStringLiteral("/cmdline")));
        if (argv.isEmpty())
            return id;
        argv[0] = id.exe;
        id.key = DesktopEntries::scriptOf(argv, QFileInfo(base + QStringLiteral("/cwd")).symLinkTarget());
    } else {
        id.key = id.exe;
    }
    return id;
}

std::optional<LinuxWorkspace::ProcInfo> LinuxWorkspace::info(qint64 pid)
{
    qint64 parent = 0;
    QString comm;
    const quint64 start = readStartTime(pid, &parent, &comm);
    if (start == 0)
        return std::nullopt;
    const auto cached = m_procCache.constFind(pid);
    // Judged once per program a process runs (an exec keeps the pid and the start time, so the
    // executable is part of the key), and again if that was before the entries were read.
    if (cached != m_procCache.constEnd() && cached->startTime == start &&
        cached->exe == exeLink(m_proc + QLatin1Char('/') + QString::number(pid)) && (cached->matchedWithIndex || !index()))
        return *cached;
    struct stat st;
    if (::stat(QFile::encodeName(m_proc + QLatin1Char('/') + QString::number(pid)).constData(), &st) != 0 || st.st_uid != m_uid)
        return std::nullopt;
    ProcInfo p;
    p.startTime = start;
    p.parent = parent;
    p.comm = comm;
    const Identity id = identify(pid);
    p.exe = id.exe;
    p.identity = id.key;
    p.flatpakId = id.flatpakId;
    // The same process seen running an entry's launcher script, now running another program:
    // the script exec'd it (an exec keeps the pid and the start time), so it is that entry's.
    if (cached != m_procCache.constEnd() && cached->startTime == start && cached->exe != p.exe)
        p.execdFrom = cached->runsLauncherScript ? cached->id : cached->execdFrom;
    const auto idx = index();
    p.matchedWithIndex = idx != nullptr;
    if (idx) {
        if (!p.flatpakId.isEmpty()) {
            p.id = idx->byFlatpak.value(p.flatpakId);
            p.neverQuit = idx->neverQuitFlatpaks.contains(p.flatpakId);
        } else if (!p.identity.isEmpty()) {
            p.id = idx->byProgram.value(p.identity);
            p.neverQuit = idx->neverQuitPrograms.contains(p.identity);
            p.runsLauncherScript = !p.id.isEmpty() && idx->launcherScripts.contains(p.identity);
            if (p.id.isEmpty()) {
                const QString wrapped = wrapperEntry(p.identity, *idx);
                // A browser stays the browser, whichever launcher exec'd it.
                if (!p.execdFrom.isEmpty() && !idx->neverQuitIds.contains(wrapped)) {
                    p.id = p.execdFrom;
                } else {
                    p.id = wrapped;
                    p.derived = !p.id.isEmpty();
                }
            }
        }
        p.neverQuit = p.neverQuit || idx->neverQuitIds.contains(p.id);
    }
    p.own = pid == QCoreApplication::applicationPid() || (!m_ownExe.isEmpty() && (p.exe == m_ownExe || p.identity == m_ownExe));
    p.neverQuit = p.neverQuit || p.own;
    m_procCache.insert(pid, p);
    return p;
}

QString LinuxWorkspace::wrapperEntry(const QString &program, const Index &idx)
{
    const QFileInfo exe(program);
    QList<DesktopEntries::Entry> candidates;
    for (const QString &id : idx.wrappersByName.value(exe.fileName()))
        candidates.append(idx.entries.value(id));
    if (!sharedProgramFolder(exe.path())) {
        for (const QString &id : idx.wrappersByFolder.value(exe.path()))
            candidates.append(idx.entries.value(id));
    }
    return soleId(candidates);
}

bool LinuxWorkspace::showsExactClass(qint64 pid, const QString &windowClass) const
{
    if (windowClass.isEmpty())
        return false;
    for (const X11Windows::Window &w : std::as_const(m_windows)) {
        if (w.pid == pid && (w.instance == windowClass || w.className == windowClass))
            return true;
    }
    return false;
}

QString LinuxWorkspace::windowClassEntry(qint64 pid, const Index &idx) const
{
    QSet<QString> ids;
    for (const X11Windows::Window &w : std::as_const(m_windows)) {
        if (w.pid != pid)
            continue;
        for (const QString &c : {w.instance, w.className}) {
            const QString id = c.isEmpty() ? QString() : idx.byWindowClass.value(c.toLower());
            if (!id.isEmpty())
                ids.insert(id);
        }
    }
    return ids.size() == 1 ? *ids.begin() : QString();
}

std::optional<RunningApp> LinuxWorkspace::application(qint64 pid)
{
    const auto p = info(pid);
    if (!p)
        return std::nullopt;
    RunningApp app;
    app.pid = pid;
    app.startTime = p->startTime;
    // This program is itself whether or not an entry names it (and whatever entry does).
    app.bundleID = p->own && !m_rules.ownId.isEmpty() ? m_rules.ownId : p->id;
    app.neverQuit = p->neverQuit;
    app.inferred = p->derived && !p->certain;
    app.bundlePath = p->identity.isEmpty() ? p->exe : p->identity;
    app.localizedName = p->own && !m_rules.ownName.isEmpty() ? m_rules.ownName : p->comm;
    if (const auto idx = index()) {
        if (app.bundleID.isEmpty() && haveWindows()) {
            // A window's class names the entry; a class is only a name, so the process is never quit.
            app.bundleID = windowClassEntry(pid, *idx);
            app.inferred = !app.bundleID.isEmpty();
        }
        const auto it = idx->entries.constFind(app.bundleID);
        if (app.inferred && p->derived && it != idx->entries.constEnd() && haveWindows() &&
            showsExactClass(pid, it->startupWMClass)) {
            // The launcher's program shows the window its entry names: certainly the entry's.
            m_procCache[pid].certain = true;
            app.inferred = false;
        }
        if (it != idx->entries.constEnd()) {
            if (!it->name.isEmpty())
                app.localizedName = it->name;
            app.category = m_rules.categoryOf(it->categories);
        }
    }
    if (haveWindows() && (ownersKnown() || p->flatpakId.isEmpty())) {
        // The process with a window is the application, whether or not the Shield may quit it;
        // a window of a process no entry names is in front all the same, for nothing.
        bool hasWindow = false;
        for (const X11Windows::Window &w : std::as_const(m_windows))
            hasWindow = hasWindow || w.pid == pid;
        app.policy = hasWindow                ? RunningApp::Policy::Regular
            : app.bundleID.isEmpty()          ? RunningApp::Policy::Prohibited
                                              : RunningApp::Policy::Accessory;
    } else if (app.bundleID.isEmpty()) {
        app.policy = RunningApp::Policy::Prohibited;
    } else {
        // Without windows to go by, the first process of an application stands for it; its
        // helpers (children with the same id) are not quit on their own.
        const auto parentInfo = m_procCache.constFind(p->parent);
        const bool childOfSame = parentInfo != m_procCache.constEnd() && parentInfo->id == app.bundleID &&
            readStartTime(p->parent) == parentInfo->startTime;
        app.policy = childOfSame ? RunningApp::Policy::Accessory : RunningApp::Policy::Regular;
    }
    return app;
}

std::optional<RunningApp> LinuxWorkspace::webAppFor(const X11Windows::Window &w)
{
    const auto idx = index();
    if (!idx || w.pid <= 0)
        return std::nullopt;
    for (const WebApp &web : idx->webApps) {
        if (!w.hasClass(web.windowClass))
            continue;
        // The class is the browser's mark for this one web app, but any program can carry it:
        // the window counts only when its process is that browser. Nothing here signals a
        // process, only this window is asked to close.
        const auto p = info(w.pid);
        if (!p || !runsBrowserOf(*p, web, *idx))
            return std::nullopt;
        RunningApp app;
        app.pid = w.pid;
        app.startTime = p->startTime;
        app.bundleID = web.id;
        app.bundlePath = p->identity.isEmpty() ? p->exe : p->identity;
        app.windowClass = web.windowClass;
        const DesktopEntries::Entry entry = idx->entries.value(web.id);
        app.localizedName = entry.name.isEmpty() ? web.id : entry.name;
        app.category = m_rules.categoryOf(entry.categories);
        app.policy = RunningApp::Policy::Regular;
        return app;
    }
    return std::nullopt;
}

bool LinuxWorkspace::runsBrowserOf(const ProcInfo &p, const WebApp &web, const Index &idx)
{
    if (!web.flatpakId.isEmpty())
        return p.flatpakId == web.flatpakId;
    if (!p.flatpakId.isEmpty())
        return false;
    // A browser this desktop knows as one.
    if (!p.id.isEmpty() && idx.entries.value(p.id).categories.contains(QLatin1String("WebBrowser")))
        return true;
    if (web.program.isEmpty())
        return false;
    // The entry's program, or, as the browser's wrapper script starts it, the real program of
    // the same name or in the browser's own folder.
    const QFileInfo program(web.program);
    for (const QString &exe : {p.exe, p.identity}) {
        if (exe.isEmpty())
            continue;
        const QFileInfo running(exe);
        if (exe == web.program || running.fileName() == program.fileName())
            return true;
        if (running.path() == program.path() && !sharedProgramFolder(running.path()))
            return true;
    }
    return false;
}

std::optional<RunningApp> LinuxWorkspace::applicationFor(const X11Windows::Window &w)
{
    if (w.pid <= 0 || !inScope(w.pid))
        return std::nullopt;
    if (auto web = webAppFor(w))
        return web;
    auto app = application(w.pid);
    // One of this program's panels over the application in front is no front application.
    if (app && w.role == QLatin1String(Workspace::panelWindowRole) && app->bundleID == m_rules.ownId && !m_rules.ownId.isEmpty())
        app->policy = RunningApp::Policy::Accessory;
    return app;
}

QList<RunningApp> LinuxWorkspace::runningApplications()
{
    openDisplay();
    refreshWindows();
    const QList<qint64> pids = userPids();
    QList<RunningApp> apps;
    QSet<qint64> alive;
    // Parents first (lower ids usually), so a child's parent is known when it is judged.
    for (qint64 pid : pids) {
        alive.insert(pid);
        if (const auto app = application(pid))
            apps.append(*app);
    }
    QSet<QString> webApps;
    for (const X11Windows::Window &w : std::as_const(m_windows)) {
        if (!alive.contains(w.pid))
            continue;
        const auto web = webAppFor(w);
        if (web && !webApps.contains(QString::number(web->pid) + web->windowClass)) {
            webApps.insert(QString::number(web->pid) + web->windowClass);
            apps.append(*web);
        }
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

// --- Quitting

int LinuxWorkspace::pidfdFor(const RunningApp &app)
{
    if (isFakeProc(m_proc))
        return readStartTime(app.pid) == app.startTime ? 0 : -1;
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

bool LinuxWorkspace::stillTheApp(const RunningApp &app)
{
    const auto p = info(app.pid);
    if (!p || p->startTime != app.startTime || p->neverQuit || (p->derived && !p->certain) || p->id.isEmpty() ||
        p->id != app.bundleID)
        return false;
    // Read again: a process that replaced its program since it was judged is not the same app.
    const Identity now = identify(app.pid);
    return now.key == p->identity && now.flatpakId == p->flatpakId;
}

QList<X11Windows::Window> LinuxWorkspace::windowsOf(const RunningApp &app)
{
    QList<X11Windows::Window> out;
    const QList<X11Windows::Window> all = testWindows ? *testWindows
        : m_x.isOpen()                                ? m_x.clientWindows()
                                                      : QList<X11Windows::Window>();
    for (const X11Windows::Window &w : all) {
        if (w.pid == app.pid && (app.windowClass.isEmpty() || w.hasClass(app.windowClass)))
            out.append(w);
    }
    return out;
}

bool LinuxWorkspace::isTerminated(const RunningApp &app)
{
    bool ended;
    const auto it = m_pidfds.find(app.pid);
    if (it != m_pidfds.end() && it->second.first == app.startTime)
        ended = pidfdExited(it->second.second);
    else
        ended = readStartTime(app.pid) != app.startTime;
    if (ended || app.windowClass.isEmpty())
        return ended;
    return windowsOf(app).isEmpty();
}

bool LinuxWorkspace::terminate(const RunningApp &app)
{
    // A web app is closed as windows; its browser is never signalled.
    if (!app.windowClass.isEmpty() && readStartTime(app.pid) != app.startTime)
        return false;
    if (app.windowClass.isEmpty() && !stillTheApp(app))
        return false;
    // Windows first: the application may ask to save, as its own close button would.
    const QList<X11Windows::Window> windows = windowsOf(app);
    if (!windows.isEmpty() || !app.windowClass.isEmpty()) {
        bool sent = false;
        for (const X11Windows::Window &w : windows)
            sent = (sendClose ? sendClose(w.id) : m_x.requestClose(w.id)) || sent;
        return sent;
    }
    const int fd = pidfdFor(app);
    if (fd < 0)
        return false;
    if (sendSignal)
        return sendSignal(app.pid, SIGTERM);
    return !isFakeProc(m_proc) && pidfdSignal(fd, SIGTERM);
}

void LinuxWorkspace::forceTerminate(const RunningApp &app)
{
    if (!app.windowClass.isEmpty() || !stillTheApp(app))
        return;
    const int fd = pidfdFor(app);
    if (fd < 0)
        return;
    if (sendSignal)
        sendSignal(app.pid, SIGKILL);
    else if (!isFakeProc(m_proc) && !pidfdExited(fd))
        pidfdSignal(fd, SIGKILL);
}

// --- Events

int LinuxWorkspace::addObserver(Event event, Observer observer)
{
    openDisplay();
    const int token = ++m_lastToken;
    m_observers[token] = {event, std::move(observer)};
    if (m_x.isOpen()) {
        refreshWindows();
        m_knownWindows.clear();
        for (const X11Windows::Window &w : std::as_const(m_windows))
            m_knownWindows.insert(w.id);
    } else if (event == Event::Launched && !m_poll.isActive()) {
        // Activation cannot be polled for; only launches start the poll.
        const QList<qint64> pids = userPids();
        m_knownPids = QSet<qint64>(pids.begin(), pids.end());
        m_poll.start();
    }
    return token;
}

void LinuxWorkspace::removeObserver(int token)
{
    m_observers.erase(token);
    if (!watchesLaunches())
        m_poll.stop();
}

bool LinuxWorkspace::watchesLaunches() const
{
    for (const auto &[token, entry] : m_observers) {
        if (entry.first == Event::Launched)
            return true;
    }
    return false;
}

std::optional<RunningApp> LinuxWorkspace::frontmostApplication()
{
    openDisplay();
    if (!m_x.isOpen())
        return std::nullopt;
    const quint32 active = m_x.activeWindow();
    if (!active)
        return std::nullopt;
    refreshWindows();
    return applicationFor(m_x.describe(active));
}

bool LinuxWorkspace::canReadWindowTitles() const
{
    return !testWindows && !qEnvironmentVariableIsEmpty("DISPLAY");
}

std::optional<QString> LinuxWorkspace::activeWindowTitle()
{
    QMutexLocker lock(&m_titleMutex);
    if (!m_titleX.isOpen()) {
        if (m_triedTitleDisplay)
            return std::nullopt;
        m_triedTitleDisplay = true;
        if (!m_titleX.open(false))
            return std::nullopt;
    }
    const quint32 active = m_titleX.activeWindow();
    if (!active)
        return std::nullopt;
    return m_titleX.title(active);
}

QStringList LinuxWorkspace::hiddenApplicationIDs() const
{
    QStringList ids;
    for (const DesktopEntries::Entry &e : DesktopEntries::scan(applicationFolders())) {
        if (e.isApplication && e.hidden)
            ids.append(e.id);
    }
    return ids;
}

void LinuxWorkspace::notify(Event event, const std::optional<RunningApp> &app)
{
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
            notify(Event::Launched, application(pid));
    }
    m_knownPids = now;
}

void LinuxWorkspace::openDisplay()
{
    if (m_x.isOpen() || m_triedDisplay || testWindows)
        return;
    m_triedDisplay = true;
    if (!m_x.open())
        return;
    m_x11Notifier = new QSocketNotifier(m_x.fd(), QSocketNotifier::Read);
    connect(m_x11Notifier, &QSocketNotifier::activated, this, &LinuxWorkspace::handleX11Events);
}

bool LinuxWorkspace::haveWindows() const
{
    return testWindows.has_value() || m_x.isOpen();
}

bool LinuxWorkspace::ownersKnown() const
{
    return testWindows.has_value() || m_x.knowsOwners();
}

void LinuxWorkspace::refreshWindows()
{
    if (testWindows)
        m_windows = *testWindows;
    else
        m_windows = m_x.isOpen() ? m_x.clientWindows() : QList<X11Windows::Window>();
}

void LinuxWorkspace::handleX11Events()
{
    const X11Windows::Changes changes = m_x.readEvents();
    if (changes.lost) {
        // The X server went away: from now on launches are found by polling.
        delete m_x11Notifier;
        m_x11Notifier = nullptr;
        m_windows.clear();
        if (watchesLaunches() && !m_poll.isActive()) {
            const QList<qint64> pids = userPids();
            m_knownPids = QSet<qint64>(pids.begin(), pids.end());
            m_poll.start();
        }
        return;
    }
    if (m_observers.empty() || (!changes.clients && !changes.active))
        return;
    refreshWindows();
    if (changes.clients) {
        QSet<quint32> now;
        QSet<QString> told;
        for (const X11Windows::Window &w : std::as_const(m_windows)) {
            now.insert(w.id);
            if (m_knownWindows.contains(w.id))
                continue;
            const auto app = applicationFor(w);
            if (app && !told.contains(QString::number(app->pid) + app->windowClass)) {
                told.insert(QString::number(app->pid) + app->windowClass);
                notify(Event::Launched, app);
            }
        }
        m_knownWindows = now;
    }
    if (changes.active) {
        // With no window active, or one that is no application's, nothing is in front: the
        // time is no longer the last application's.
        const quint32 active = m_x.activeWindow();
        const auto app = active ? applicationFor(m_x.describe(active)) : std::nullopt;
        notify(Event::Activated, app ? *app : nothingInFront());
    }
}
