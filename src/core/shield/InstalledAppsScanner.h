#pragma once

#include "platform/Workspace.h"

#include <QHashFunctions>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

// One installed application.
struct InstalledApp
{
    QString bundleID;
    QString name;
    // Where the application's entry lies; the file URL of "/" stands for an app known only by
    // its identifier.
    QUrl url;
    bool isBuiltInDistraction = false;

    QString id() const { return bundleID; }
    bool operator==(const InstalledApp &o) const
    {
        return bundleID == o.bundleID && name == o.name && url == o.url && isBuiltInDistraction == o.isBuiltInDistraction;
    }
};

inline size_t qHash(const InstalledApp &a, size_t seed = 0)
{
    return qHashMulti(seed, a.bundleID, a.name, a.url, a.isBuiltInDistraction);
}

class Worker;

namespace InstalledAppsScanner {

// Reads the installed applications, sorted by name ignoring case. Blocking: call it off the main
// thread. `onlyBlockable` leaves out the applications the Shield can never block.
QList<InstalledApp> scan(bool onlyBlockable, Workspace *workspace);

// Runs scan() on `worker` and hands the list to `done` on `context`'s thread.
void scanAsync(bool onlyBlockable, QObject *context, std::function<void(const QList<InstalledApp> &)> done, Workspace *workspace,
               Worker &worker);

} // namespace InstalledAppsScanner
