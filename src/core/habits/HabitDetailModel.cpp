/*
 * Works out the streak figures and the 12-week day map of one habit and serves the map as a flat
 * list of 84 rows. refresh() does the work: setHabitID() and the store's two change signals lead
 * to it, and it rewrites the cached figures and cells before announcing them. The getters and
 * data() read only that cache and ask the store nothing. The row count stays fixed, so another
 * habit changes the cells' contents but not the list's shape.
 */
#include "HabitDetailModel.h"

#include "HabitMath.h"
#include "HabitStore.h"
#include "foundation/Rounding.h"

HabitDetailModel::HabitDetailModel(HabitStore *store, QObject *parent) : QAbstractListModel(parent), m_store(store)
{
    connect(m_store, &HabitStore::habitsChanged, this, &HabitDetailModel::refresh);
    connect(m_store, &HabitStore::featuresChanged, this, &HabitDetailModel::refresh);
    // The cells must exist before the first refresh(), which writes them by index and does not
    // grow the list.
    m_cells.resize(kCells);
    refresh();
}

HabitDetailModel::Fill HabitDetailModel::fill(bool future, bool done, bool scheduled)
{
    if (future)
        return Fill::Clear;
    if (done)
        return Fill::Accent;
    return scheduled ? Fill::Scheduled : Fill::Rest;
}

double HabitDetailModel::fillOpacity(Fill fill)
{
    switch (fill) {
    case Fill::Clear:
        return 0.0;
    case Fill::Accent:
        return 1.0;
    case Fill::Scheduled:
        return 0.08;
    case Fill::Rest:
        return 0.03;
    }
    return 0.0;
}

int HabitDetailModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cells.size());
}

QHash<int, QByteArray> HabitDetailModel::roleNames() const
{
    return {{ColumnRole, "column"},
            {WeekdayRole, "weekday"},
            {FillAccentRole, "fillAccent"},
            {FillOpacityRole, "fillOpacity"},
            {DateRole, "date"}};
}

QVariant HabitDetailModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Cell &c = m_cells.at(index.row());
    switch (role) {
    case ColumnRole:
        // Rows run down a week, then on to the next: row 80 gives column 80 / 7 = 11 and weekday
        // 80 % 7 = 3, this week's Thursday.
        return index.row() / 7;
    case WeekdayRole:
        return index.row() % 7;
    case FillAccentRole:
        return c.fill == Fill::Accent;
    case FillOpacityRole:
        return fillOpacity(c.fill);
    case DateRole:
        return c.date;
    default:
        return {};
    }
}

void HabitDetailModel::setHabitID(const QUuid &id)
{
    if (m_id == id)
        return;
    m_id = id;
    refresh();
}

QString HabitDetailModel::currentLabel() const
{
    return m_weekly ? QStringLiteral("Current streak (weeks)") : QStringLiteral("Current streak (days)");
}

QString HabitDetailModel::bestLabel() const
{
    return m_weekly ? QStringLiteral("Best streak (weeks)") : QStringLiteral("Best streak (days)");
}

QString HabitDetailModel::rateValue() const
{
    return QString::number(percentOf(m_rate30)) + QLatin1Char('%');
}

QString HabitDetailModel::mapAccessibleName() const
{
    return QStringLiteral("Last 12 weeks: %1 percent done").arg(percentOf(m_rate84));
}

void HabitDetailModel::refresh()
{
    // Once the store is destroyed the QPointer is null, and the last figures stay as they were.
    if (!m_store)
        return;
    // Stays empty when no stored habit has the id; the figures then drop to zero and the cells
    // clear instead of keeping the previous habit's.
    std::optional<Habit> habit;
    for (const Habit &h : m_store->habits()) {
        if (h.id == m_id)
            habit = h;
    }
    const QDateTime now = m_store->clock()->now();
    const QDate today = now.toLocalTime().date();
    const QDate thisWeek = HabitMath::weekStart(now).toLocalTime().date();

    if (habit) {
        const auto isDone = [this, &habit](const QDateTime &d) { return m_store->isDone(*habit, d); };
        m_weekly = habit->schedule.kind == Habit::Schedule::TimesPerWeek;
        m_current = HabitMath::currentStreak(*habit, now, isDone);
        m_best = HabitMath::bestStreak(*habit, now, isDone);
        m_rate30 = HabitMath::completionRate(*habit, 30, now, isDone);
        m_rate84 = HabitMath::completionRate(*habit, 84, now, isDone);
    } else {
        m_weekly = false;
        m_current = m_best = 0;
        m_rate30 = m_rate84 = 0;
    }

    for (int column = 0; column < kWeeks; ++column) {
        // Column 0 starts 7 * 11 = 77 days before this week's first day; column 11 starts on that
        // day itself.
        const QDate start = thisWeek.addDays(-7LL * (kWeeks - 1 - column));
        for (int d = 0; d < 7; ++d) {
            Cell &c = m_cells[column * 7 + d];
            c.date = start.addDays(d);
            if (!habit) {
                c.fill = Fill::Clear;
                continue;
            }
            const bool future = c.date > today;
            // The day's first valid moment, which also exists where a clock change skips midnight.
            const QDateTime day = c.date.startOfDay();
            const bool done = !future && m_store->isDone(*habit, day);
            c.fill = fill(future, done, !future && !done && HabitMath::isScheduled(*habit, c.date));
        }
    }
    // No role list means every role may have changed, dates included, since the map moves on with
    // the week.
    emit dataChanged(index(0), index(kCells - 1));
    emit figuresChanged();
}
