#include "InstalledAppsScanner.h"

#include "AppBlockingManager.h"
#include "DistractionRules.h"
#include "platform/Worker.h"

#include <QCollator>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace InstalledAppsScanner {

QList<InstalledApp> scan(bool onlyBlockable, Workspace *workspace)
{
    const QString own = DistractionRules::ownBundleID();
    QHash<QString, InstalledApp> map;
    QList<QString> order;
    for (const InstalledAppEntry &e : workspace->installedApplications()) {
        if (e.bundleID.isEmpty() || map.contains(e.bundleID))
            continue;
        if (onlyBlockable && !AppBlockingManager::canBeBlocked(e.bundleID))
            continue;
        if (!own.isEmpty() && e.bundleID == own)
            continue;
        InstalledApp app;
        app.bundleID = e.bundleID;
        app.name = e.name.isEmpty() ? QFileInfo(e.path).completeBaseName() : e.name;
        app.url = QUrl::fromLocalFile(e.path);
        app.isBuiltInDistraction =
            DistractionRules::isBuiltInDistraction(e.bundleID, app.name,
                                                   e.category.isEmpty() ? std::nullopt : std::optional<QString>(e.category),
                                                   e.path.isEmpty() ? std::nullopt : std::optional<QString>(e.path));
        map.insert(e.bundleID, app);
        order.append(e.bundleID);
    }
    QList<InstalledApp> apps;
    apps.reserve(order.size());
    for (const QString &id : order)
        apps.append(map.value(id));
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(apps.begin(), apps.end(),
                     [&collator](const InstalledApp &a, const InstalledApp &b) { return collator.compare(a.name, b.name) < 0; });
    return apps;
}

void scanAsync(bool onlyBlockable, QObject *context, std::function<void(const QList<InstalledApp> &)> done, Workspace *workspace,
               Worker &worker)
{
    worker.run(
        context, [onlyBlockable, workspace] { return scan(onlyBlockable, workspace); },
        [done](const QList<InstalledApp> &apps) { done(apps); });
}

} // namespace InstalledAppsScanner
