#pragma once

#include "Habit.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QUuid>

#include <functional>

class HabitStore;

// A list with one row per habit that follows the store: the ground the today and week cards
// share. A rebuild keeps the rows in place (one dataChanged) while the same habits stand in the
// same order, so the views keep their delegates and animations; otherwise the model resets.
class HabitRowsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The row's habit id, empty when there is no such row.
    Q_INVOKABLE QString habitId(int row) const;

protected:
    // Follows `store` (the shared one when null): `refresh` runs whenever its habits or features
    // change.
    HabitRowsModel(HabitStore *store, QObject *parent);
    void followStore(const std::function<void()> &refresh);

    bool hasRow(int row) const { return row >= 0 && row < m_ids.size(); }

    // Replaces `rows` with one row per habit of `habits`, made by `build(habit)`.
    template <typename Row, typename Build> void rebuildRows(QList<Row> &rows, const QList<Habit> &habits, Build build)
    {
        QList<Row> next;
        QList<QUuid> ids;
        next.reserve(habits.size());
        ids.reserve(habits.size());
        for (const Habit &h : habits) {
            next.append(build(h));
            ids.append(h.id);
        }
        if (ids == m_ids) {
            rows = std::move(next);
            if (!rows.isEmpty())
                emit dataChanged(index(0), index(int(rows.size()) - 1));
            return;
        }
        beginResetModel();
        rows = std::move(next);
        m_ids = std::move(ids);
        endResetModel();
    }

    QPointer<HabitStore> m_store;

private:
    QList<QUuid> m_ids;
};
