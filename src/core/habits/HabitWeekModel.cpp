#include "HabitWeekModel.h"

#include "HabitMath.h"
#include "HabitStore.h"
#include "HabitTexts.h"

#include <QVariantMap>

namespace {
QDate localDay(const QDateTime &t)
{
    return t.toLocalTime().date();
}
} // namespace

HabitWeekModel::HabitWeekModel(HabitStore *store, QObject *parent) : HabitRowsModel(store, parent)
{
    followStore([this] { refresh(); });
    refresh();
}

HabitWeekModel::CellLook HabitWeekModel::look(const DayFacts &f)
{
    CellLook l;
    if (f.done) {
        l.fillAccent = true;
        l.fillOpacity = 1.0;
    } else if (f.partial) {
        l.fillAccent = true;
        l.fillOpacity = 0.35;
    } else {
        l.fillOpacity = f.future ? 0.02 : (f.scheduled ? 0.06 : 0.03);
    }
    l.outlined = f.today && !f.done;
    if (f.done)
        l.mark = Mark::Checkmark;
    else if (!f.scheduled && !f.future)
        l.mark = Mark::Dot;
    if (f.done)
        l.accessibleValue = QStringLiteral("Done");
    else if (f.future)
        l.accessibleValue = QStringLiteral("Upcoming");
    else if (f.scheduled)
        l.accessibleValue = QStringLiteral("Not done");
    else
        l.accessibleValue = QStringLiteral("Rest day");
    return l;
}

bool HabitWeekModel::cellEnabled(const Habit &habit, const DayFacts &facts, bool autoTracking)
{
    return !facts.future && !HabitTexts::isAutomatic(habit, autoTracking);
}

QHash<int, QByteArray> HabitWeekModel::roleNames() const
{
    return {{HabitIdRole, "habitId"},       {NameRole, "name"},
            {SymbolRole, "symbol"},         {HasStreakRole, "hasStreak"},
            {StreakTextRole, "streakText"}, {DetailTextRole, "detailText"},
            {GoalTextRole, "goalText"},     {ScheduleTextRole, "scheduleText"},
            {CellsRole, "cells"},           {ExpandedRole, "expanded"},
            {RowHintRole, "rowHint"},       {EditAccessibleNameRole, "editAccessibleName"}};
}

QVariant HabitWeekModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_store)
        return {};
    const Row &r = m_rows.at(index.row());
    const HabitFeatures features = m_store->features();
    const bool weekly = r.habit.schedule.kind == Habit::Schedule::TimesPerWeek;
    switch (role) {
    case HabitIdRole:
        return r.habit.id.toString(QUuid::WithoutBraces);
    case NameRole:
    case Qt::DisplayRole:
        return r.habit.name;
    case SymbolRole:
        return r.habit.symbol;
    case HasStreakRole:
        return r.current > 0;
    case StreakTextRole:
        return HabitTexts::streakText(r.current, weekly);
    case DetailTextRole:
        return QStringLiteral("\u00B7 best %1 \u00B7 %2 \u00B7 %3")
            .arg(r.best)
            .arg(HabitTexts::goalText(r.habit, features.autoTracking), HabitTexts::scheduleText(r.habit));
    case GoalTextRole:
        return HabitTexts::goalText(r.habit, features.autoTracking);
    case ScheduleTextRole:
        return HabitTexts::scheduleText(r.habit);
    case CellsRole:
        return r.cells;
    case ExpandedRole:
        return features.history && !m_expanded.isNull() && m_expanded == r.habit.id;
    case RowHintRole:
        return features.history ? QStringLiteral("Shows streak history") : QString();
    case EditAccessibleNameRole:
        return QStringLiteral("Edit ") + r.habit.name;
    default:
        return {};
    }
}

void HabitWeekModel::setWeekOffset(int offset)
{
    if (m_weekOffset == offset)
        return;
    m_weekOffset = offset;
    refresh();
}

void HabitWeekModel::setExpandedID(const QUuid &id)
{
    if (m_expanded == id)
        return;
    m_expanded = id;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {ExpandedRole});
}

QList<QDateTime> HabitWeekModel::weekDays() const
{
    const QDate start = localDay(HabitMath::weekStart(m_store->clock()->now())).addDays(7LL * m_weekOffset);
    QList<QDateTime> days;
    for (int i = 0; i < 7; ++i)
        days.append(start.addDays(i).startOfDay());
    return days;
}

QString HabitWeekModel::title() const
{
    const QList<QDateTime> days = weekDays();
    return HabitTexts::weekTitle(m_weekOffset, localDay(days.first()), localDay(days.last()));
}

QVariantList HabitWeekModel::header() const
{
    static const char *const letters[] = {"M", "T", "W", "T", "F", "S", "S"};
    const QDate today = localDay(m_store->clock()->now());
    const QList<QDateTime> days = weekDays();
    QVariantList out;
    for (int i = 0; i < 7; ++i) {
        const QDate d = localDay(days.at(i));
        out.append(QVariantMap{{QStringLiteral("letter"), QString::fromLatin1(letters[i])},
                               {QStringLiteral("day"), d.day()},
                               {QStringLiteral("isToday"), d == today}});
    }
    return out;
}

HabitWeekModel::DayFacts HabitWeekModel::facts(const Habit &habit, const QDateTime &day) const
{
    const QDate today = localDay(m_store->clock()->now());
    DayFacts f;
    f.done = m_store->isDone(habit, day);
    f.partial = !f.done && habit.goalAmount && *habit.goalAmount > 0 && m_store->amount(habit, day) > 0;
    f.future = localDay(day) > today;
    f.scheduled = HabitMath::isScheduled(habit, day);
    f.today = localDay(day) == today;
    return f;
}

HabitWeekModel::Row HabitWeekModel::buildRow(const Habit &habit, const QDateTime &now, const QList<QDateTime> &days) const
{
    const auto isDone = [this, &habit](const QDateTime &d) { return m_store->isDone(habit, d); };
    const bool autoTracking = m_store->features().autoTracking;
    Row r;
    r.habit = habit;
    r.current = HabitMath::currentStreak(habit, now, isDone);
    r.best = HabitMath::bestStreak(habit, now, isDone);
    for (int i = 0; i < days.size(); ++i) {
        const DayFacts f = facts(habit, days.at(i));
        const CellLook l = look(f);
        r.cells.append(QVariantMap{
            {QStringLiteral("dayIndex"), i},
            {QStringLiteral("fillAccent"), l.fillAccent},
            {QStringLiteral("fillOpacity"), l.fillOpacity},
            {QStringLiteral("outlined"), l.outlined},
            {QStringLiteral("mark"), int(l.mark)},
            {QStringLiteral("enabled"), cellEnabled(habit, f, autoTracking)},
            {QStringLiteral("accessibleName"),
             habit.name + QStringLiteral(", ") + HabitTexts::abbreviatedDate(localDay(days.at(i)))},
            {QStringLiteral("accessibleValue"), l.accessibleValue},
        });
    }
    return r;
}

void HabitWeekModel::refresh()
{
    if (!m_store)
        return;
    const QDateTime now = m_store->clock()->now();
    const QList<QDateTime> days = weekDays();
    rebuildRows(m_rows, m_store->activeHabits(), [&](const Habit &h) { return buildRow(h, now, days); });
    emit weekChanged();
}

void HabitWeekModel::toggleDay(int row, int dayIndex)
{
    if (!m_store || !hasRow(row) || dayIndex < 0 || dayIndex > 6)
        return;
    const Habit habit = m_rows.at(row).habit;
    const QDateTime day = weekDays().at(dayIndex);
    if (!cellEnabled(habit, facts(habit, day), m_store->features().autoTracking))
        return;
    m_store->toggle(habit, day);
}
