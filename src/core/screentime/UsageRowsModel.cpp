#include "UsageRowsModel.h"

UsageRowsModel::UsageRowsModel(QByteArrayList roles, QObject *parent) : QAbstractListModel(parent), m_roles(std::move(roles))
{}

int UsageRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant UsageRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int i = role - Qt::UserRole - 1;
    if (i < 0 || i >= m_roles.size())
        return {};
    return m_rows.at(index.row()).value(QString::fromLatin1(m_roles.at(i)));
}

QHash<int, QByteArray> UsageRowsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles.at(i));
    return names;
}

void UsageRowsModel::setRows(const QList<QVariantMap> &rows)
{
    if (rows == m_rows)
        return;
    const bool sameCount = rows.size() == m_rows.size();
    if (sameCount && !rows.isEmpty()) {
        // Same rows, new figures: the delegates stay and only their values move.
        m_rows = rows;
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    beginResetModel();
    m_rows = rows;
    endResetModel();
    if (!sameCount)
        emit countChanged();
}
