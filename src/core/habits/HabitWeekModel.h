#pragma once

#include "HabitRowsModel.h"

#include <QDateTime>
#include <QVariantList>

// The week card: one row per active habit with its streak line and seven day cells of the shown
// week, the week's title and the column header. Follows the store.
class HabitWeekModel : public HabitRowsModel
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY weekChanged)
    Q_PROPERTY(QVariantList header READ header NOTIFY weekChanged)

public:
    enum Role {
        HabitIdRole = Qt::UserRole + 1,
        NameRole,
        SymbolRole,
        HasStreakRole,
        StreakTextRole, // "5-day streak" or "No streak yet"
        DetailTextRole, // "· best 7 · Goal: check off · Every day"
        GoalTextRole,
        ScheduleTextRole,
        CellsRole, // seven maps, see cell()
        ExpandedRole, // the detail panel shows under the row
        RowHintRole,
        EditAccessibleNameRole,
    };

    // The small sign a day cell shows; cells carry it as an int.
    enum class Mark { Empty, Checkmark, Dot };
    Q_ENUM(Mark)

    // The five facts of one day cell.
    struct DayFacts
    {
        bool done = false;
        bool partial = false;
        bool future = false;
        bool scheduled = false;
        bool today = false;
    };
    // How a cell looks and reads.
    struct CellLook
    {
        bool fillAccent = false; // the accent at fillOpacity, else white at fillOpacity
        double fillOpacity = 0;
        bool outlined = false; // the accent outline of today
        Mark mark = Mark::Empty;
        QString accessibleValue;
        bool operator==(const CellLook &) const = default;
    };
    static CellLook look(const DayFacts &facts);
    // Ticked by hand: up to today, and never an automatic habit while auto-tracking is on.
    static bool cellEnabled(const Habit &habit, const DayFacts &facts, bool autoTracking);

    explicit HabitWeekModel(HabitStore *store = nullptr, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setWeekOffset(int offset);
    int weekOffset() const { return m_weekOffset; }
    void setExpandedID(const QUuid &id);
    // The seven days of the shown week, Monday first (day starts).
    QList<QDateTime> weekDays() const;
    QString title() const;
    // Seven maps {letter, day, isToday}.
    QVariantList header() const;
    DayFacts facts(const Habit &habit, const QDateTime &day) const;

    // Ticks or unticks the day of the row's habit, when its cell takes input.
    Q_INVOKABLE void toggleDay(int row, int dayIndex);

    void refresh();

signals:
    void weekChanged();

private:
    struct Row
    {
        Habit habit;
        int current = 0;
        int best = 0;
        QVariantList cells;
    };
    Row buildRow(const Habit &habit, const QDateTime &now, const QList<QDateTime> &days) const;

    QList<Row> m_rows;
    int m_weekOffset = 0;
    QUuid m_expanded;
};
