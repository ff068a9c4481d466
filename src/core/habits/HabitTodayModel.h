#pragma once

#include "HabitRowsModel.h"

#include <QDateTime>

// The today card: one pill per active habit due today, the done ring and the date line. Follows
// the store; every rebuild takes a fresh "now".
class HabitTodayModel : public HabitRowsModel
{
    Q_OBJECT
    Q_PROPERTY(int doneCount READ doneCount NOTIFY summaryChanged)
    Q_PROPERTY(int total READ total NOTIFY summaryChanged)
    Q_PROPERTY(double fraction READ fraction NOTIFY summaryChanged)
    Q_PROPERTY(QString ringAccessibleName READ ringAccessibleName NOTIFY summaryChanged)
    Q_PROPERTY(QString dateLine READ dateLine NOTIFY summaryChanged)

public:
    enum Role {
        HabitIdRole = Qt::UserRole + 1,
        NameRole,
        SymbolRole,
        IsAmountPillRole, // the amount pill with steps, else the check pill
        IsAutomaticRole, // the store ticks it: the pill takes no pointer input
        DoneRole,
        AmountRole,
        GoalRole,
        ProgressRole, // the goal ring's share, 0 ... 1
        BadgeSymbolRole, // "checkmark" once done, else the habit's symbol
        StatusTextRole, // the line under the name
        AccessibleNameRole,
        AccessibleValueRole,
        AccessibleHintRole,
        CanRemoveRole, // the minus step: not at 0
    };

    explicit HabitTodayModel(HabitStore *store = nullptr, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int doneCount() const { return m_doneCount; }
    int total() const { return int(m_rows.size()); }
    double fraction() const { return m_rows.isEmpty() ? 0.0 : double(m_doneCount) / double(m_rows.size()); }
    QString ringAccessibleName() const;
    QString dateLine() const { return m_dateLine; }

    // The pill's main action: one more for an amount pill, a tick or untick for a check pill;
    // nothing for an automatic habit.
    Q_INVOKABLE void activate(int row);
    Q_INVOKABLE void addOne(int row);
    Q_INVOKABLE void removeOne(int row);

    // Re-reads the store and the clock.
    void refresh();

signals:
    void summaryChanged();

private:
    struct Row
    {
        Habit habit;
        bool amountPill = false;
        bool automatic = false;
        bool done = false;
        int amount = 0;
        int goal = 1;
        QString status;
    };
    Row buildRow(const Habit &habit, const QDateTime &now) const;

    QList<Row> m_rows;
    int m_doneCount = 0;
    QString m_dateLine;
};
