#include "BlockedAppsModel.h"

#include "AppBlockingManager.h"
#include "BrowserConnection.h"
#include "platform/ScriptRunner.h"

#include <QSet>

BlockedAppsModel::BlockedAppsModel(AppBlockingManager *blocker, Workspace *workspace, const ScriptRunner *scripts, Worker &scans,
                                   QObject *parent)
    : AppTilesModel(blocker, parent), m_workspace(workspace), m_scripts(scripts), m_scans(scans), m_sheet(new AddBlockedAppModel(blocker, this))
{
    connect(this->blocker(), &AppBlockingManager::userBlockedAppsChanged, this, &BlockedAppsModel::refresh);
    connect(this->blocker(), &AppBlockingManager::userAllowedAppsChanged, this, &BlockedAppsModel::refresh);
    if (BrowserConnectionNotices *notices = scripts ? scripts->connectionNotices() : nullptr)
        connect(notices, &BrowserConnectionNotices::changed, this, &BlockedAppsModel::browserNoteChanged);
}

QString BlockedAppsModel::subtitle()
{
    return QStringLiteral("These close while a focus session runs with the Shield on. Click an app to keep it open instead.");
}

QString BlockedAppsModel::browserNote(bool tabsClosed)
{
    if (tabsClosed)
        return QStringLiteral("Browsers are never closed; Sarvel closes social media and YouTube tabs in them instead.");
    return QStringLiteral(
        "Browsers are never closed. No browser is connected here, so their social media and YouTube tabs stay open; Sarvel closes your blocked apps.");
}

QString BlockedAppsModel::browserNote() const
{
    return browserNote(BrowserConnection::isConnected(m_scripts));
}

void BlockedAppsModel::setShowingPicker(bool showing)
{
    if (m_showingPicker == showing)
        return;
    m_showingPicker = showing;
    emit showingPickerChanged();
}

void BlockedAppsModel::load()
{
    if (!m_apps.isEmpty() || m_scanning)
        return;
    m_scanning = true;
    InstalledAppsScanner::scanAsync(
        true, this, [this](const QList<InstalledApp> &apps) { applyScan(apps); }, m_workspace, m_scans);
}

void BlockedAppsModel::applyScan(const QList<InstalledApp> &apps)
{
    m_scanning = false;
    m_apps = apps;
    refresh();
    if (m_isLoading) {
        m_isLoading = false;
        emit isLoadingChanged();
        emit countChanged();
    }
}

void BlockedAppsModel::unblock(int row)
{
    if (row < 0 || row >= tiles().size())
        return;
    const InstalledApp app = tiles().at(row).app;
    blocker()->setBlocked(false, app.bundleID, app.name, app.isBuiltInDistraction);
}

void BlockedAppsModel::openPicker()
{
    if (m_isLoading)
        return;
    m_sheet->setApps(m_apps);
    m_sheet->setSearch(QString());
    setShowingPicker(true);
}

QList<InstalledApp> BlockedAppsModel::blockedApps(const QList<InstalledApp> &apps, const QHash<QString, QString> &userBlocked,
                                                  const QSet<QString> &userAllowed)
{
    QList<InstalledApp> out;
    QSet<QString> loaded;
    for (const InstalledApp &a : apps) {
        loaded.insert(a.bundleID);
        if (!userAllowed.contains(a.bundleID) && (userBlocked.contains(a.bundleID) || a.isBuiltInDistraction))
            out.append(a);
    }
    // Blocked apps the scan did not find still show, under the name stored with them. Sorted by
    // identifier first so that equal names come out the same way every time.
    QStringList missing;
    for (auto it = userBlocked.cbegin(); it != userBlocked.cend(); ++it) {
        if (!loaded.contains(it.key()))
            missing.append(it.key());
    }
    missing.sort();
    for (const QString &id : missing)
        out.append(InstalledApp{id, userBlocked.value(id), QUrl::fromLocalFile(QStringLiteral("/")), false});
    sortByName(out);
    return out;
}

QList<InstalledApp> BlockedAppsModel::keptOpen(const QList<InstalledApp> &apps, const QSet<QString> &userAllowed)
{
    QList<InstalledApp> out;
    for (const InstalledApp &a : apps) {
        if (a.isBuiltInDistraction && userAllowed.contains(a.bundleID))
            out.append(a);
    }
    return out;
}

QString BlockedAppsModel::keptOpenLine(const QList<InstalledApp> &keptOpen)
{
    if (keptOpen.isEmpty())
        return {};
    QStringList names;
    for (const InstalledApp &a : keptOpen)
        names.append(a.name);
    return QStringLiteral("Kept open: ") + names.join(QStringLiteral(", "));
}

void BlockedAppsModel::refresh()
{
    QList<Tile> next;
    for (const InstalledApp &a : blockedApps(m_apps, blocker()->userBlockedApps(), blocker()->userAllowedApps()))
        next.append(Tile{a, true});
    setTiles(next);
    const QString line = keptOpenLine(keptOpen(m_apps, blocker()->userAllowedApps()));
    if (line != m_keptOpenText) {
        m_keptOpenText = line;
        emit keptOpenTextChanged();
    }
}
