/*
 * Keeps a table in memory and serves it to Qt views, with column `c` of a row under role
 * `Qt::UserRole + c`. `data`, `roleNames`, `setRows` and `value` all rely on that mapping, so the
 * values of a row must follow the order of `m_roles`.
 */
#include "WeekGraphList.h"

WeekGraphList::WeekGraphList(const QList<QByteArray> &roles, QObject *parent) : QAbstractListModel(parent), m_roles(roles)
{}

int WeekGraphList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant WeekGraphList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int column = role - Qt::UserRole;
    const QVariantList &row = m_rows.at(index.row());
    // Roles below `Qt::UserRole`, such as `Qt::DisplayRole`, give a negative column and so an
    // invalid value.
    if (column < 0 || column >= row.size())
        return {};
    return row.at(column);
}

QHash<int, QByteArray> WeekGraphList::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + i, m_roles.at(i));
    return names;
}

void WeekGraphList::setRows(const QList<QVariantList> &rows)
{
    if (rows == m_rows)
        return;
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        emit countChanged();
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == m_rows.at(i))
            continue;
        QList<int> changedRoles;
        for (int c = 0; c < m_roles.size(); ++c)
            if (rows.at(i).value(c) != m_rows.at(i).value(c))
                changedRoles << Qt::UserRole + c;
        // The row is stored before the signal, since views read the new values back through `data`
        // while handling it.
        m_rows[i] = rows.at(i);
        emit dataChanged(index(i), index(i), changedRoles);
    }
}

QVariant WeekGraphList::value(int row, const QByteArray &role) const
{
    const int column = int(m_roles.indexOf(role));
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    return m_rows.at(row).value(column);
}
