/*
 * Connects the store's habit and feature signals to one refresh callback, and answers row and id
 * lookups from the id list.
 */
#include "HabitRowsModel.h"

#include "HabitStore.h"

HabitRowsModel::HabitRowsModel(HabitStore *store, QObject *parent) : QAbstractListModel(parent), m_store(store)
{}

void HabitRowsModel::followStore(const std::function<void()> &refresh)
{
    connect(m_store, &HabitStore::habitsChanged, this, refresh);
    connect(m_store, &HabitStore::featuresChanged, this, refresh);
}

int HabitRowsModel::rowCount(const QModelIndex &parent) const
{
    // Rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_ids.size());
}

QString HabitRowsModel::habitId(int row) const
{
    return hasRow(row) ? m_ids.at(row).toString(QUuid::WithoutBraces) : QString();
}
