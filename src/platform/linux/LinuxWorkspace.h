#pragma once

#include "DesktopEntries.h"
#include "platform/Workspace.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <map>
#include <memory>

class QSocketNotifier;

// Running applications from /proc, matched to desktop entries; launch and activation events from
// the X11 client list and active window (polled only where there is no X server); quitting
// through a pidfd so a reused process id is never signalled.
class LinuxWorkspace : public QObject, public Workspace
{
    Q_OBJECT
public:
    // `procRoot` and `folders` are for tests; empty means the real ones.
    explicit LinuxWorkspace(QString procRoot = QString(), QStringList folders = QStringList(), QObject *parent = nullptr);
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

    // One process as an application, or nothing when it is gone or not this user's.
    std::optional<RunningApp> application(qint64 pid);
    // Whether launch and activation come from the X server.
    bool hasWindowEvents() const { return m_display != nullptr; }
    // The event poll's step where no X server tells us of launches.
    void pollForLaunches();
    // Blocks until the desktop entries are read; for tests.
    void waitForIndex();
    // When not empty, only these processes are seen; tests use it so they never touch anything
    // else the user runs.
    QSet<qint64> onlyPids;

private:
    struct ProcInfo
    {
        quint64 startTime = 0;
        qint64 parent = 0;
        QString id;
        QString exe;
        QString comm;
        bool matchedWithIndex = false;
        bool sandboxed = false;
    };

    quint64 readStartTime(qint64 pid, qint64 *parent = nullptr, QString *comm = nullptr) const;
    std::optional<ProcInfo> info(qint64 pid);
    QString matchId(qint64 pid, const QString &exe, const QString &comm, bool *sandboxed) const;
    QList<qint64> userPids() const;
    std::shared_ptr<const QHash<QString, DesktopEntries::Entry>> index() const;
    void refreshIndexLater() const;
    int pidfdFor(const RunningApp &app);
    void dropPidfd(qint64 pid);

    void openDisplay();
    void handleX11Events();
    QSet<qint64> windowPids();
    qint64 activeWindowPid();
    void notify(Event event, qint64 pid);

    QString m_proc;
    QStringList m_folders;
    uint m_uid;
    QHash<qint64, ProcInfo> m_procCache;
    std::map<qint64, std::pair<quint64, int>> m_pidfds; // pid -> (start time, fd)

    mutable QMutex m_indexMutex;
    mutable std::shared_ptr<const QHash<QString, DesktopEntries::Entry>> m_index;
    mutable QHash<QString, QString> m_programToId;
    mutable bool m_indexLoading = false;
    mutable QThreadPool m_pool;

    std::map<int, std::pair<Event, Observer>> m_observers;
    int m_lastToken = 0;

    void *m_display = nullptr; // Display*
    bool m_triedDisplay = false;
    QSocketNotifier *m_x11Notifier = nullptr;
    unsigned long m_atomClientList = 0, m_atomActive = 0, m_atomPid = 0;
    QSet<qint64> m_knownWindowPids;
    QTimer m_poll;
    QSet<qint64> m_knownPids;
};
