/*
 * Models running applications as a fixed list plus a set of ended process ids, so quitting one
 * hides it from the listing without touching `apps`. A polite quit ends an application only if the
 * test listed its pid in `quitsOnTerminate`, while a forced one ends it regardless. Neither tells
 * the observers; the test does that with `send()`. The remaining queries return whatever the test
 * stored.
 */
#pragma once

#include "platform/Workspace.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <map>

// Test stand-in: a list of running applications the test edits, with a record of every quit.
class FakeWorkspace : public Workspace
{
public:
    bool isAvailable() const override { return available; }

    QList<RunningApp> runningApplications() override
    {
        ++listCalls;
        QList<RunningApp> alive;
        for (const RunningApp &a : apps) {
            if (!terminated.contains(a.pid))
                alive.append(a);
        }
        return alive;
    }
    bool isTerminated(const RunningApp &app) override { return terminated.contains(app.pid); }
    bool terminate(const RunningApp &app) override
    {
        terminateCalls.append(app.pid);
        if (!terminateAccepted)
            return false;
        // An accepted request does not mean the application has gone: a pid outside this set keeps
        // running, like one that ignores the request, until `forceTerminate()`.
        if (quitsOnTerminate.contains(app.pid))
            terminated.insert(app.pid);
        return true;
    }
    void forceTerminate(const RunningApp &app) override
    {
        forceCalls.append(app.pid);
        terminated.insert(app.pid);
    }
    int addObserver(Event event, Observer observer) override
    {
        // Tokens start at 1 and are not reused after a removal, so an old token cannot remove a
        // newer observer.
        const int token = ++lastToken;
        observers[token] = {event, std::move(observer)};
        return token;
    }
    void removeObserver(int token) override { observers.erase(token); }
    int observerCount(Event event) const
    {
        int n = 0;
        for (const auto &[token, entry] : observers)
            n += entry.first == event ? 1 : 0;
        return n;
    }
    void send(Event event, const std::optional<RunningApp> &app)
    {
        // Observers may add or remove observers while they run, which would upset a loop over the
        // live map. With the copy, one removed midway is still called this time, and one added
        // waits for the next event.
        const auto copy = observers;
        for (const auto &[token, entry] : copy) {
            if (entry.first == event)
                entry.second(app);
        }
    }

    std::optional<RunningApp> frontmostApplication() override { return front; }
    bool canReadWindowTitles() const override { return readsTitles; }
    std::optional<QString> activeWindowTitle() override { return windowTitle; }
    QStringList hiddenApplicationIDs() const override { return hiddenApps; }

    QStringList applicationFolders() const override { return folders; }
    QList<InstalledAppEntry> installedApplications() const override { return installed; }

    static RunningApp app(qint64 pid, const QString &bundleID, const QString &name = {},
                          RunningApp::Policy policy = RunningApp::Policy::Regular)
    {
        RunningApp a;
        a.pid = pid;
        // Derived from the pid, so two calls with pid 42 both give 420 and describe the same
        // process.
        a.startTime = quint64(pid) * 10;
        a.bundleID = bundleID;
        a.localizedName = name;
        a.policy = policy;
        return a;
    }

    bool available = true;
    QList<RunningApp> apps;
    // Ended pids stay here until the test takes them out, so an application added to `apps` with
    // an old pid counts as ended.
    QSet<qint64> terminated;
    QSet<qint64> quitsOnTerminate; // these end as soon as they are asked
    bool terminateAccepted = true;
    QList<qint64> terminateCalls;
    QList<qint64> forceCalls;
    int listCalls = 0;
    // Ordered by token, which makes `send()` call observers in the order they were added.
    std::map<int, std::pair<Event, Observer>> observers;
    int lastToken = 0;
    QStringList folders;
    QList<InstalledAppEntry> installed;
    std::optional<RunningApp> front;
    bool readsTitles = false;
    std::optional<QString> windowTitle;
    QStringList hiddenApps;
};
