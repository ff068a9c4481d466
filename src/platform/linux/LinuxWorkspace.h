#pragma once

#include "DesktopEntries.h"
#include "platform/Worker.h"
#include "platform/Workspace.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <memory>

#include "X11Windows.h"

class QSocketNotifier;

// Running applications from /proc, matched to desktop entries; launch and activation events from
// the X11 client list and active window (polled only where there is no X server).
//
// A process is an application only when its executable is what the application's entry runs: an
// interpreter counts as the script it runs, a Flatpak process as its application id. Where the
// entry runs a wrapper script that execs the real program (Debian's /usr/bin/chromium execs
// /usr/lib/chromium/chromium), the program of the script's name or in the script's own folder
// is the entry's; where a window's class is the entry's StartupWMClass, its process is. Those two
// are inferred, and such a process is never quit, unless it is certainly the entry's: the
// script's program shows a window whose class is exactly the entry's StartupWMClass, or the
// process was seen running the entry's script before it exec'd its program. Scopes and parents
// never make a match, and a process that cannot be told is left alone. The executables of browsers, file managers,
// terminals and this program are never quit; a browser's web app is its windows, closed through
// the window manager. Quitting asks the window manager to close the application's windows, and
// signals only a process without windows, through a pidfd, so a reused process id is never
// signalled.
class LinuxWorkspace : public QObject, public Workspace
{
    Q_OBJECT
public:
    // `rules`: the ids never quit and the category of an entry, as the application decides them.
    // The desktop entries are read on `entries`, one lane the application hands in, which
    // outlives the workspace. `procRoot` and `folders` are for tests; empty means the real ones.
    LinuxWorkspace(DesktopEntries::Rules rules, Worker &entries, QString procRoot = QString(),
                   QStringList folders = QStringList(), QObject *parent = nullptr);
    ~LinuxWorkspace() override;

    bool isAvailable() const override { return true; }
    QList<RunningApp> runningApplications() override;
    bool isTerminated(const RunningApp &app) override;
    bool terminate(const RunningApp &app) override;
    void forceTerminate(const RunningApp &app) override;
    int addObserver(Event event, Observer observer) override;
    void removeObserver(int token) override;
    QStringList applicationFolders() const override;
    QList<InstalledAppEntry> installedApplications() const override;
    std::optional<RunningApp> frontmostApplication() override;
    bool canReadWindowTitles() const override;
    std::optional<QString> activeWindowTitle() override;
    QStringList hiddenApplicationIDs() const override;

    // One process as an application, or nothing when it is gone or not this user's.
    std::optional<RunningApp> application(qint64 pid);
    // Whether launch and activation come from the X server.
    bool hasWindowEvents() const { return m_x.isOpen(); }
    // Whether anything watches for launches (only that needs the poll where there is no X server).
    bool watchesLaunches() const;
    // The event poll's step where no X server tells us of launches.
    void pollForLaunches();
    // Starts reading the desktop entries now rather than at the first look at a process; they
    // arrive through the entries' lane.
    void readEntries();
    // When not empty, only these processes are seen; tests use it so they never touch anything
    // else the user runs.
    QSet<qint64> onlyPids;
    // When set, only this process and its descendants are seen (a test that runs real programs).
    qint64 onlyDescendantsOf = 0;
    // For tests over a made-up /proc: the windows the desktop shows, and what stands in for
    // sending a signal or a close request. Over a made-up /proc nothing is ever signalled
    // unless `sendSignal` is set.
    std::optional<QList<X11Windows::Window>> testWindows;
    std::function<bool(qint64 pid, int signal)> sendSignal;
    std::function<bool(quint32 window)> sendClose;

private:
    void handleX11Events();

    struct WebApp
    {
        QString id;
        QString windowClass;
        QString program;
        QString flatpakId;
    };
    struct Index
    {
        QHash<QString, DesktopEntries::Entry> entries;
        QHash<QString, QString> byProgram; // executable or script -> entry id
        QHash<QString, QString> byFlatpak; // Flatpak app id -> entry id
        QSet<QString> neverQuitPrograms;
        QSet<QString> neverQuitFlatpaks;
        QSet<QString> neverQuitIds;
        QList<WebApp> webApps;
        // Entries that run a wrapper script, by the script's file name and by its own folder
        // (where that folder is no shared one).
        QHash<QString, QStringList> wrappersByName;
        QHash<QString, QStringList> wrappersByFolder;
        QHash<QString, QString> byWindowClass; // StartupWMClass, lower case -> entry id
        QSet<QString> launcherScripts; // entries' programs that are scripts ("#!")
    };
    struct ProcInfo
    {
        quint64 startTime = 0;
        qint64 parent = 0;
        QString id;
        QString exe; // the process's executable
        QString identity; // what identifies it: the executable, or the script an interpreter runs
        QString flatpakId;
        QString comm;
        bool matchedWithIndex = false;
        bool neverQuit = false;
        bool derived = false; // matched through the entry's wrapper script, not its own program
        // Derived, and made certain by a window whose class is exactly the entry's StartupWMClass;
        // kept for as long as the process runs this program.
        bool certain = false;
        // The entry whose launcher script this process ran before it exec'd its program.
        QString execdFrom;
        bool runsLauncherScript = false; // its identity is an entry's launcher script
        bool own = false; // this program
    };
    struct Identity
    {
        QString exe, key, flatpakId;
    };

    // Whether the process is the browser a web app's windows belong to.
    static bool runsBrowserOf(const ProcInfo &p, const WebApp &web, const Index &idx);
    quint64 readStartTime(qint64 pid, qint64 *parent = nullptr, QString *comm = nullptr) const;
    Identity identify(qint64 pid) const;
    std::optional<ProcInfo> info(qint64 pid);
    QList<qint64> userPids() const;
    bool inScope(qint64 pid) const;
    // The entry of a process the wrapper scripts or a window's class point to; empty when none
    // or when that leaves a doubt.
    static QString wrapperEntry(const QString &program, const Index &idx);
    QString windowClassEntry(qint64 pid, const Index &idx) const;
    // Whether a window of the process carries exactly this class (its instance or class name).
    bool showsExactClass(qint64 pid, const QString &windowClass) const;
    std::shared_ptr<const Index> index() const;
    void refreshIndexLater() const;
    int pidfdFor(const RunningApp &app);
    void dropPidfd(qint64 pid);
    bool stillTheApp(const RunningApp &app);

    void openDisplay();
    bool haveWindows() const;
    bool ownersKnown() const;
    void refreshWindows();
    QList<X11Windows::Window> windowsOf(const RunningApp &app);
    std::optional<RunningApp> webAppFor(const X11Windows::Window &w);
    std::optional<RunningApp> applicationFor(const X11Windows::Window &w);
    void notify(Event event, const std::optional<RunningApp> &app);

    const DesktopEntries::Rules m_rules;
    QString m_proc;
    QStringList m_folders;
    uint m_uid;
    QString m_ownExe;
    QHash<qint64, ProcInfo> m_procCache;
    std::map<qint64, std::pair<quint64, int>> m_pidfds; // pid -> (start time, fd)

    mutable QMutex m_indexMutex;
    mutable std::shared_ptr<const Index> m_index;
    mutable bool m_indexLoading = false;
    // One lane: one reading of the entries at a time.
    Worker *m_pool;

    std::map<int, std::pair<Event, Observer>> m_observers;
    int m_lastToken = 0;

    X11Windows m_x;
    // Titles are read off the main thread, over a connection of their own.
    QMutex m_titleMutex;
    X11Windows m_titleX;
    bool m_triedTitleDisplay = false;
    bool m_triedDisplay = false;
    QSocketNotifier *m_x11Notifier = nullptr;
    QList<X11Windows::Window> m_windows;
    QSet<quint32> m_knownWindows;
    QTimer m_poll;
    QSet<qint64> m_knownPids;
};
