/*
 * Feeds a home view with the focus session's state, the next assignment and today's habit chips.
 * HabitChipsModel holds a snapshot of habits and done flags; refresh() rebuilds it on store
 * signals and after toggle(), and data() reads only that snapshot. SimpleHomeModel copies no
 * session or assignment data: its getters ask the managers on each call, and forwarded signals
 * tell bindings when to ask again. The managers may be null or go away, but the clock must outlive
 * both models.
 */
#include "SimpleHomeModel.h"

#include "coursework/CanvasAPIManager.h"
#include "design/MotionPreference.h"
#include "foundation/DateText.h"
#include "habits/HabitMath.h"
#include "habits/HabitStore.h"
#include "session/MeboAppStateManager.h"

HabitChipsModel::HabitChipsModel(HabitStore *store, Clock *clock, QObject *parent)
    : QAbstractListModel(parent), m_store(store), m_clock(clock)
{
    // Fills the lists at once, so the first reader sees today's habits without waiting for a store
    // signal.
    refresh();
    if (m_store) {
        connect(m_store, &HabitStore::habitsChanged, this, &HabitChipsModel::refresh);
        connect(m_store, &HabitStore::featuresChanged, this, &HabitChipsModel::refresh);
    }
}

void HabitChipsModel::refresh()
{
    QList<Habit> today;
    QList<bool> done;
    if (m_store) {
        // The time is read once, so the schedule test and the done test agree on the day even if
        // midnight passes during the loop.
        const QDateTime now = m_clock->now();
        for (const Habit &h : m_store->activeHabits()) {
            if (HabitMath::isScheduled(h, now.date())) {
                today.append(h);
                done.append(m_store->isDone(h, now));
            }
        }
    }
    // The sizes are compared first because this form of std::equal reads as many items from
    // m_habits as today holds. Order counts too: the same habits in another order take the reset
    // path.
    const bool sameHabits = today.size() == m_habits.size() &&
        std::equal(today.begin(), today.end(), m_habits.begin(),
                   [](const Habit &a, const Habit &b) { return a.id == b.id && a.name == b.name && a.symbol == b.symbol; });
    if (sameHabits) {
        // With unchanged rows only the done flags are swapped in, and just the rows that differ
        // are announced. Going from {false, true} to {true, true} signals row 0 alone, so a view
        // keeps its delegates.
        const QList<bool> before = m_done;
        m_done = done;
        for (int i = 0; i < m_done.size(); ++i) {
            if (m_done[i] != before.value(i))
                emit dataChanged(index(i), index(i), {IsDoneRole, ToolTipRole, AccessibleValueRole});
        }
        return;
    }
    // Both lists must change between the begin and end calls, since row numbers index them in
    // parallel. countChanged follows even when a rename left the count as it was.
    beginResetModel();
    m_habits = today;
    m_done = done;
    endResetModel();
    emit countChanged();
}

int HabitChipsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_habits.size());
}

QVariant HabitChipsModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid, out-of-range and foreign indexes, which keeps the at() below within
    // bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Habit &h = m_habits.at(index.row());
    const bool done = m_done.value(index.row());
    switch (role) {
    case IdRole:
        return h.id.toString(QUuid::WithoutBraces);
    case Qt::DisplayRole:
    case NameRole:
        return h.name;
    case SymbolRole:
        return done ? QStringLiteral("checkmark.circle.fill") : h.symbol;
    case IsDoneRole:
        return done;
    case ToolTipRole:
        return done ? QStringLiteral("Mark as not done today") : QStringLiteral("Mark as done today");
    case AccessibleValueRole:
        return done ? QStringLiteral("Done today") : QStringLiteral("Not done today");
    }
    return {};
}

QHash<int, QByteArray> HabitChipsModel::roleNames() const
{
    return {{IdRole, "habitId"},    {NameRole, "name"},       {SymbolRole, "symbol"},
            {IsDoneRole, "isDone"}, {ToolTipRole, "toolTip"}, {AccessibleValueRole, "accessibleValue"}};
}

void HabitChipsModel::toggle(int row)
{
    if (!m_store || row < 0 || row >= m_habits.size())
        return;
    m_store->toggle(m_habits.at(row), m_clock->now());
    // Updates the chip before returning. If a store signal has already refreshed the model, this
    // pass finds no difference and emits nothing.
    refresh();
}

std::optional<int> SimpleHomeModel::nextAssignmentIndex(const QList<CanvasAssignment> &assignments, const QDateTime &now)
{
    // The list is not sorted here, so the first match wins even if a later entry is due sooner.
    // With now at 10:00 and entries due 09:00, 10:00, undated and 11:00, the result is 2.
    for (int i = 0; i < assignments.size(); ++i) {
        const auto &due = assignments.at(i).dueDate;
        if (!due || *due > now)
            return i;
    }
    return std::nullopt;
}

SimpleHomeModel::SimpleHomeModel(MeboAppStateManager *state, HabitStore *habits, CanvasAPIManager *canvas,
                                 MotionPreference *motion, Clock *clock, QObject *parent)
    : QObject(parent),
      m_state(state),
      m_habits(habits),
      m_canvas(canvas),
      m_motion(motion),
      m_clock(clock),
      m_chips(new HabitChipsModel(habits, clock, this))
{
    if (m_state) {
        connect(m_state, &MeboAppStateManager::isTimerActiveChanged, this, &SimpleHomeModel::sessionChanged);
        // showsNextDue() depends on the timer as well as on the assignments, so its signal has to
        // follow both.
        connect(m_state, &MeboAppStateManager::isTimerActiveChanged, this, &SimpleHomeModel::nextDueChanged);
        connect(m_state, &MeboAppStateManager::focusGoalChanged, this, &SimpleHomeModel::sessionChanged);
    }
    if (m_canvas)
        connect(m_canvas, &CanvasAPIManager::assignmentsChanged, this, &SimpleHomeModel::nextDueChanged);
    if (m_habits)
        connect(m_habits, &HabitStore::habitsChanged, this, &SimpleHomeModel::habitsChanged);
}

bool SimpleHomeModel::isSessionRunning() const
{
    return m_state && m_state->isTimerActive();
}

QString SimpleHomeModel::eyebrow() const
{
    return isSessionRunning() ? QStringLiteral("SESSION RUNNING") : QStringLiteral("READY WHEN YOU ARE");
}

QString SimpleHomeModel::title() const
{
    if (!isSessionRunning())
        return QStringLiteral("Pick one thing. Sarvel closes the distractions.");
    // m_state is known to be set here, because isSessionRunning() is false without it.
    const QString goal = m_state->focusGoal();
    return goal.isEmpty() ? QStringLiteral("Stay with it.") : goal;
}

QString SimpleHomeModel::mainButton() const
{
    return isSessionRunning() ? QStringLiteral("Open Session") : QStringLiteral("Start Focus");
}

std::optional<CanvasAssignment> SimpleHomeModel::nextAssignment() const
{
    if (!m_canvas)
        return std::nullopt;
    // The index found below belongs to this local list, so the same list must serve the lookup.
    const QList<CanvasAssignment> list = m_canvas->assignments();
    const auto i = nextAssignmentIndex(list, m_clock->now());
    if (!i)
        return std::nullopt;
    return list.at(*i);
}

bool SimpleHomeModel::showsNextDue() const
{
    // Only the visibility depends on the session: the title, due text and tip getters still answer
    // while one runs.
    return !isSessionRunning() && nextAssignment().has_value();
}

QString SimpleHomeModel::nextTitle() const
{
    const auto a = nextAssignment();
    return a ? a->title : QString();
}

QString SimpleHomeModel::nextDueText() const
{
    const auto a = nextAssignment();
    // An undated assignment can be next, and then it has a title but no due text.
    if (!a || !a->dueDate)
        return QString();
    return DateText::skeleton(a->dueDate->toLocalTime(), QStringLiteral("EEEjmm"));
}

QString SimpleHomeModel::startOnThisTip() const
{
    const auto a = nextAssignment();
    return a ? QStringLiteral("Starts a 25-minute session on ") + a->title : QString();
}

bool SimpleHomeModel::showsHabitRow() const
{
    return m_habits && !m_habits->activeHabits().isEmpty();
}

void SimpleHomeModel::mainAction()
{
    if (!m_state)
        return;
    if (m_state->isTimerActive())
        m_state->setSelectedTab(QStringLiteral("focus"));
    else
        m_state->setIsSessionSetupPresented(true);
}

void SimpleHomeModel::startOnNext()
{
    const auto a = nextAssignment();
    // The assignment is looked up again at the moment of the call, so one that has fallen due
    // since the view was drawn is not started. A running session is left alone.
    if (!m_state || !a || m_state->isTimerActive())
        return;
    // Without a motion preference the last argument is true, the same as when motion is not
    // reduced.
    m_state->startFocus(a->title, 25, !(m_motion && m_motion->reduceMotion()));
}

void SimpleHomeModel::openHabitTracker()
{
    if (m_state)
        m_state->setSelectedTab(QStringLiteral("analytics"));
}
