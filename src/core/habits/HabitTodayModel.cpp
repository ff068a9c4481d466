/*
 * Keeps a snapshot of the habits due today as display-ready rows, plus the done count and date
 * line. refresh() reads the store and clock and builds the snapshot; data() answers views from it
 * without going back to the store. User actions go the other way: they change the store rather
 * than the rows, and the rows catch up at the next refresh. Without a store, refreshes and actions
 * do nothing.
 */
#include "HabitTodayModel.h"

#include "HabitMath.h"
#include "HabitStore.h"
#include "HabitTexts.h"

#include <algorithm>

HabitTodayModel::HabitTodayModel(HabitStore *store, QObject *parent) : HabitRowsModel(store, parent)
{
    followStore([this] { refresh(); });
    // The first fill, so that the rows do not have to wait for a change in the store.
    refresh();
}

QHash<int, QByteArray> HabitTodayModel::roleNames() const
{
    return {{HabitIdRole, "habitId"},
            {NameRole, "name"},
            {SymbolRole, "symbol"},
            {IsAmountPillRole, "isAmountPill"},
            {IsAutomaticRole, "isAutomatic"},
            {DoneRole, "done"},
            {AmountRole, "amount"},
            {GoalRole, "goal"},
            {ProgressRole, "progress"},
            {BadgeSymbolRole, "badgeSymbol"},
            {StatusTextRole, "statusText"},
            {AccessibleNameRole, "accessibleName"},
            {AccessibleValueRole, "accessibleValue"},
            {AccessibleHintRole, "accessibleHint"},
            {CanRemoveRole, "canRemove"}};
}

QVariant HabitTodayModel::data(const QModelIndex &index, int role) const
{
    // Refuses indexes outside the rows and those with a parent, since the list is flat;
    // m_rows.at() below relies on it.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &r = m_rows.at(index.row());
    const QString suffix = HabitTexts::unitSuffix(r.habit);
    switch (role) {
    case HabitIdRole:
        return r.habit.id.toString(QUuid::WithoutBraces);
    case NameRole:
    case Qt::DisplayRole:
        return r.habit.name;
    case SymbolRole:
        return r.habit.symbol;
    case IsAmountPillRole:
        return r.amountPill;
    case IsAutomaticRole:
        return r.automatic;
    case DoneRole:
        return r.done;
    case AmountRole:
        return r.amount;
    case GoalRole:
        return r.goal;
    case ProgressRole:
        // The cap keeps the ring full once the goal is passed: 2 of 8 gives 0.25, 9 of 8 gives
        // 1.0. An amount pill has a goal above 0, so the division is defined. Other pills are
        // either empty or full.
        return r.amountPill ? double(std::min(r.amount, r.goal)) / double(r.goal) : (r.done ? 1.0 : 0.0);
    case BadgeSymbolRole:
        return r.done ? QStringLiteral("checkmark") : r.habit.symbol;
    case StatusTextRole:
        return r.status;
    case AccessibleNameRole:
        if (r.amountPill)
            return QStringLiteral("%1, %2 of %3%4").arg(r.habit.name).arg(r.amount).arg(r.goal).arg(suffix);
        return r.habit.name;
    case AccessibleValueRole:
        // The accessible name of an amount pill already holds the count, so the value stays empty.
        if (r.amountPill)
            return QString();
        // An automatic habit not yet done falls through to its status line, which tells what is
        // still needed or where the day stands.
        if (!r.automatic || r.done)
            return r.done ? QStringLiteral("Done") : QStringLiteral("Not done");
        return r.status;
    case AccessibleHintRole:
        return r.amountPill ? QStringLiteral("Adds one") : QString();
    case CanRemoveRole:
        return r.amount > 0;
    default:
        return {};
    }
}

QString HabitTodayModel::ringAccessibleName() const
{
    return QStringLiteral("%1 of %2 habits done today").arg(m_doneCount).arg(m_rows.size());
}

HabitTodayModel::Row HabitTodayModel::buildRow(const Habit &habit, const QDateTime &now) const
{
    const HabitFeatures features = m_store->features();
    Row r;
    r.habit = habit;
    r.automatic = HabitTexts::isAutomatic(habit, features.autoTracking);
    r.amountPill = HabitTexts::usesAmountPill(habit, features.autoTracking);
    r.done = m_store->isDone(habit, now);
    // The amount pill is tested first, and usesAmountPill excludes automatic habits, so a row gets
    // exactly one kind of status.
    if (r.amountPill) {
        r.goal = habit.goalAmount.value_or(1);
        r.amount = m_store->amount(habit, now);
        // Replaces the store's answer with one from the two numbers on the pill, so the tick and
        // the "goal reached" text agree with the count shown. The ring does not use this value;
        // refresh() asks the store itself.
        r.done = r.amount >= r.goal;
        r.status = QStringLiteral("%1 of %2%3").arg(r.amount).arg(r.goal).arg(HabitTexts::unitSuffix(habit));
        if (r.done)
            r.status += QStringLiteral(" \u00B7 goal reached");
    } else if (r.automatic) {
        r.status = HabitTexts::autoStatus(habit, r.done, m_store->socialMinutes(now));
    } else {
        r.status = r.done ? QStringLiteral("Done") : QStringLiteral("Tap when done");
    }
    return r;
}

void HabitTodayModel::refresh()
{
    if (!m_store)
        return;
    // One moment serves the whole pass, so schedule, ticks, amounts and date line all refer to the
    // same day even if midnight falls in between.
    const QDateTime now = m_store->clock()->now();
    QList<Habit> due;
    int done = 0;
    for (const Habit &h : m_store->activeHabits()) {
        if (!HabitMath::isScheduled(h, now))
            continue;
        due.append(h);
        // The ring counts what the store counts as done, whichever pill shows the habit.
        if (m_store->isDone(h, now))
            ++done;
    }
    rebuildRows(m_rows, due, [&](const Habit &h) { return buildRow(h, now); });

    const QString dateLine = HabitTexts::weekdayMonthDay(now.toLocalTime().date());
    m_doneCount = done;
    m_dateLine = dateLine;
    // Sent last, once rows, count and date line are in place, because total and fraction are
    // worked out from the rows when read.
    emit summaryChanged();
}

void HabitTodayModel::activate(int row)
{
    if (!m_store || !hasRow(row))
        return;
    // A copy, not a reference: changing the store can lead back to refresh(), which rebuilds
    // m_rows while the habit is still in use.
    const Row r = m_rows.at(row);
    if (r.automatic)
        return;
    const QDateTime now = m_store->clock()->now();
    // Adding goes on past the goal; no upper bound is applied here.
    if (r.amountPill)
        m_store->setAmount(r.habit, now, r.amount + 1);
    else
        m_store->toggle(r.habit, now);
}

void HabitTodayModel::addOne(int row)
{
    // Unlike activate(), this ignores check pills, so a step can never turn into a tick or untick.
    if (!m_store || !hasRow(row) || !m_rows.at(row).amountPill)
        return;
    const Row r = m_rows.at(row);
    m_store->setAmount(r.habit, m_store->clock()->now(), r.amount + 1);
}

void HabitTodayModel::removeOne(int row)
{
    // Stops at 0, the same condition under which CanRemoveRole turns the minus step off.
    if (!m_store || !hasRow(row) || !m_rows.at(row).amountPill || m_rows.at(row).amount <= 0)
        return;
    const Row r = m_rows.at(row);
    m_store->setAmount(r.habit, m_store->clock()->now(), r.amount - 1);
}
