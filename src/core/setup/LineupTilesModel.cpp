/*
 * Mirrors the lineup's entries as list rows, one per app, and marks the one whose name is
 * selected. `reload` copies the names and tile names whenever the lineup changes, and `data`
 * answers from those copies alone. The selection is held apart from the rows, so a reload leaves
 * it as it was.
 */
#include "LineupTilesModel.h"

#include "WorkspaceLineup.h"

LineupTilesModel::LineupTilesModel(WorkspaceLineup *lineup, QObject *parent) : QAbstractListModel(parent), m_lineup(lineup)
{
    connect(lineup, &WorkspaceLineup::appsChanged, this, &LineupTilesModel::reload);
    reload();
}

void LineupTilesModel::reload()
{
    QStringList names;
    QStringList tiles;
    for (const WorkspaceLineup::Entry &e : m_lineup->apps()) {
        names << e.name;
        tiles << e.tileName;
    }
    // Without a difference there is no reset, which would make views rebuild all their tiles.
    if (names == m_names && tiles == m_tileNames)
        return;
    // Compared before the lists are replaced, but announced after the reset, so listeners read the
    // new count.
    const bool countChanges = names.size() != m_names.size();
    beginResetModel();
    m_names = names;
    m_tileNames = tiles;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

int LineupTilesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant LineupTilesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
        return m_names.at(row);
    case TileNameRole:
        return m_tileNames.at(row);
    case IsSelectedRole:
        // Matching by name rather than by row keeps the mark on the same app when rows move; a
        // name that isn't listed marks nothing.
        return m_names.at(row) == m_selected;
    case RemoveLabelRole:
        return QStringLiteral("Remove ") + m_names.at(row);
    }
    return {};
}

QHash<int, QByteArray> LineupTilesModel::roleNames() const
{
    return {{NameRole, "name"}, {TileNameRole, "tileName"}, {IsSelectedRole, "isSelected"}, {RemoveLabelRole, "removeLabel"}};
}

void LineupTilesModel::setSelectedName(const QString &name)
{
    if (name == m_selected)
        return;
    m_selected = name;
    // Names only the selection role, so views leave the rest alone; an empty list has no valid
    // last index.
    if (!m_names.isEmpty())
        emit dataChanged(index(0), index(int(m_names.size()) - 1), {IsSelectedRole});
}
