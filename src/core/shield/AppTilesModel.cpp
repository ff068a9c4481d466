/*
 * Serves a grid of application tiles to the view, each with its blocked state and the texts that
 * follow from it. setTiles() is the way in for new content: it either updates states in place or
 * resets the model, and data() then works out the texts and icon address from the stored tile on
 * request. The static functions hold the grid's measurements, wording and sort order and use no
 * model state.
 */
#include "AppTilesModel.h"

#include "AppBlockingManager.h"

#include <QCollator>
#include <algorithm>
#include <cmath>

AppTilesModel::AppTilesModel(AppBlockingManager *blocker, QObject *parent) : QAbstractListModel(parent), m_blocker(blocker)
{}

int AppTilesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is itself a tile and has no children.
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QVariant AppTilesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Tile &t = m_tiles.at(index.row());
    switch (role) {
    case BundleIDRole:
        return t.app.bundleID;
    case Qt::DisplayRole:
    case NameRole:
        return t.app.name;
    case IsBlockedRole:
        return t.isBlocked;
    case IsBuiltInDistractionRole:
        return t.app.isBuiltInDistraction;
    case IconSourceRole:
        return iconSource(t.app.url);
    case ToolTipRole:
        return toolTip(t.app.name, t.isBlocked);
    case AccessibleValueRole:
        return accessibleValue(t.isBlocked);
    case AccessibleHintRole:
        return accessibleHint(t.isBlocked);
    default:
        return {};
    }
}

QHash<int, QByteArray> AppTilesModel::roleNames() const
{
    return {{BundleIDRole, "bundleID"},
            {NameRole, "name"},
            {IsBlockedRole, "isBlocked"},
            {IsBuiltInDistractionRole, "isBuiltInDistraction"},
            {IconSourceRole, "iconSource"},
            {ToolTipRole, "toolTip"},
            {AccessibleValueRole, "accessibleValue"},
            {AccessibleHintRole, "accessibleHint"}};
}

QString AppTilesModel::iconSource(const QUrl &location)
{
    // Addresses that aren't local files, and the bare root, fall back to the generic icon.
    const QString path = location.isLocalFile() ? location.toLocalFile() : QString();
    if (path.isEmpty() || path == QLatin1String("/"))
        return QStringLiteral("image://appicon/generic");
    // The path travels as one percent-encoded segment so that its slashes survive.
    return QStringLiteral("image://appicon/entry/") + QString::fromLatin1(QUrl::toPercentEncoding(path));
}

// Names what a click would do, so a blocked app's text offers to keep it open.
QString AppTilesModel::toolTip(const QString &name, bool isBlocked)
{
    return isBlocked ? QStringLiteral("Keep ") + name + QStringLiteral(" open during sessions")
                     : QStringLiteral("Block ") + name + QStringLiteral(" during sessions");
}

QString AppTilesModel::accessibleValue(bool isBlocked)
{
    return isBlocked ? QStringLiteral("Blocked") : QStringLiteral("Not blocked");
}

QString AppTilesModel::accessibleHint(bool isBlocked)
{
    return isBlocked ? QStringLiteral("Keeps it open during sessions") : QStringLiteral("Closes it during sessions");
}

// Counts one gap fewer than columns, hence the spacing added to the width: 300 gives 310 / 106, so
// 2 columns. At least 1 is returned, however narrow the space.
int AppTilesModel::columnsFor(double width)
{
    constexpr double minimum = 96;
    constexpr double spacing = 10;
    return std::max(1, int(std::floor((width + spacing) / (minimum + spacing))));
}

double AppTilesModel::cellWidthFor(double width)
{
    const int n = columnsFor(width);
    // Shares out what the gaps leave: 300 with 2 columns gives (300 - 10) / 2 = 145. The 10 must
    // match the spacing in columnsFor().
    return std::max(0.0, (width - 10.0 * (n - 1)) / n);
}

void AppTilesModel::sortByName(QList<InstalledApp> &apps)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so apps whose names compare equal keep their incoming order.
    std::stable_sort(apps.begin(), apps.end(),
                     [&collator](const InstalledApp &a, const InstalledApp &b) { return collator.compare(a.name, b.name) < 0; });
}

void AppTilesModel::setTiles(const QList<Tile> &tiles)
{
    // Same apps in the same order; a reordered list takes the reset path.
    const bool sameRows = tiles.size() == m_tiles.size() &&
        std::equal(tiles.begin(), tiles.end(), m_tiles.begin(), [](const Tile &a, const Tile &b) { return a.app == b.app; });
    if (sameRows) {
        // Only states changed: the tiles stay and redraw.
        for (int i = 0; i < tiles.size(); ++i) {
            if (tiles[i].isBlocked != m_tiles[i].isBlocked) {
                m_tiles[i] = tiles[i];
                const QModelIndex at = index(i);
                // Exactly the roles computed from isBlocked; a new role that depends on it has to
                // be added here.
                emit dataChanged(at, at, {IsBlockedRole, ToolTipRole, AccessibleValueRole, AccessibleHintRole});
            }
        }
        return;
    }
    const int before = int(m_tiles.size());
    beginResetModel();
    m_tiles = tiles;
    endResetModel();
    // Sent after the reset, so listeners already read the new count.
    if (before != m_tiles.size())
        emit countChanged();
}
