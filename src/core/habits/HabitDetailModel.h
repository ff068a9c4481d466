#pragma once

#include "Habit.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QUuid>

class HabitStore;

// The streak-history panel of one habit: current and best streak, the last 30 days' share and
// the 12-week map of 84 day cells (leading column first, Monday on top). Follows the store.
class HabitDetailModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString habitId READ habitIdText WRITE setHabitIdText NOTIFY figuresChanged)
    Q_PROPERTY(QString currentValue READ currentValue NOTIFY figuresChanged)
    Q_PROPERTY(QString currentLabel READ currentLabel NOTIFY figuresChanged)
    Q_PROPERTY(QString bestValue READ bestValue NOTIFY figuresChanged)
    Q_PROPERTY(QString bestLabel READ bestLabel NOTIFY figuresChanged)
    Q_PROPERTY(QString rateValue READ rateValue NOTIFY figuresChanged)
    Q_PROPERTY(QString rateLabel READ rateLabel CONSTANT)
    Q_PROPERTY(QString mapCaption READ mapCaption CONSTANT)
    Q_PROPERTY(QString mapAccessibleName READ mapAccessibleName NOTIFY figuresChanged)

public:
    static constexpr int kWeeks = 12;
    static constexpr int kCells = kWeeks * 7;

    enum class Fill { Clear, Accent, Scheduled, Rest };
    enum Role {
        ColumnRole = Qt::UserRole + 1, // 0 = leading (11 weeks back) ... 11 = this week
        WeekdayRole, // 0 = Monday ... 6 = Sunday
        FillAccentRole,
        FillOpacityRole, // 0 for a clear cell
        DateRole,
    };

    // First match wins: a day to come is clear, a done day the accent, then scheduled or rest.
    static Fill fill(bool future, bool done, bool scheduled);
    static double fillOpacity(Fill fill);

    explicit HabitDetailModel(HabitStore *store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setHabitID(const QUuid &id);
    QUuid habitID() const { return m_id; }
    QString habitIdText() const { return m_id.isNull() ? QString() : m_id.toString(QUuid::WithoutBraces); }
    void setHabitIdText(const QString &id) { setHabitID(QUuid::fromString(id)); }

    QString currentValue() const { return QString::number(m_current); }
    QString currentLabel() const;
    QString bestValue() const { return QString::number(m_best); }
    QString bestLabel() const;
    QString rateValue() const;
    static QString rateLabel() { return QStringLiteral("Last 30 days"); }
    static QString mapCaption() { return QStringLiteral("Last 12 weeks"); }
    QString mapAccessibleName() const;
    Fill cellFill(int row) const { return m_cells.value(row).fill; }
    QDate cellDate(int row) const { return m_cells.value(row).date; }

    void refresh();

signals:
    void figuresChanged();

private:
    struct Cell
    {
        QDate date;
        Fill fill = Fill::Clear;
    };

    QPointer<HabitStore> m_store;
    QUuid m_id;
    bool m_weekly = false;
    int m_current = 0;
    int m_best = 0;
    double m_rate30 = 0;
    double m_rate84 = 0;
    QList<Cell> m_cells;
};
