#include "AddBlockedAppModel.h"

#include "AppBlockingManager.h"

AddBlockedAppModel::AddBlockedAppModel(AppBlockingManager *blocker, QObject *parent) : AppTilesModel(blocker, parent)
{
    connect(this->blocker(), &AppBlockingManager::userBlockedAppsChanged, this, &AddBlockedAppModel::refresh);
    connect(this->blocker(), &AppBlockingManager::userAllowedAppsChanged, this, &AddBlockedAppModel::refresh);
}

void AddBlockedAppModel::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged();
    refresh();
}

void AddBlockedAppModel::setApps(const QList<InstalledApp> &apps)
{
    m_apps = apps;
    refresh();
}

void AddBlockedAppModel::toggle(int row)
{
    if (row < 0 || row >= tiles().size())
        return;
    const Tile t = tiles().at(row);
    blocker()->setBlocked(!t.isBlocked, t.app.bundleID, t.app.name, t.app.isBuiltInDistraction);
}

QList<InstalledApp> AddBlockedAppModel::results(const QList<InstalledApp> &apps, const QString &search)
{
    int from = 0;
    int to = int(search.size());
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    while (from < to && blank(search.at(from)))
        ++from;
    while (to > from && blank(search.at(to - 1)))
        --to;
    const QString needle = search.mid(from, to - from);
    if (needle.isEmpty())
        return apps;
    QList<InstalledApp> out;
    for (const InstalledApp &a : apps) {
        if (a.name.contains(needle, Qt::CaseInsensitive))
            out.append(a);
    }
    return out;
}

void AddBlockedAppModel::refresh()
{
    QList<Tile> next;
    for (const InstalledApp &a : results(m_apps, m_search))
        next.append(Tile{a, blocker()->isBlocked(a.bundleID, a.isBuiltInDistraction)});
    setTiles(next);
}
