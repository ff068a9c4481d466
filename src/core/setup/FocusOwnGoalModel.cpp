#include "FocusOwnGoalModel.h"

#include "SetupText.h"
#include "design/MotionPreference.h"
#include "session/MeboAppStateManager.h"

FocusOwnGoalModel::FocusOwnGoalModel(MeboAppStateManager *state, std::function<bool()> reduceMotion, QObject *parent)
    : QObject(parent), m_state(state), m_reduceMotion(std::move(reduceMotion))
{
    if (!m_reduceMotion)
        m_reduceMotion = [] { return false; };
    connect(state, &MeboAppStateManager::isTimerActiveChanged, this, &FocusOwnGoalModel::isVisibleChanged);
}

void FocusOwnGoalModel::setGoal(const QString &goal)
{
    if (goal == m_goal)
        return;
    const bool showed = showsTimeLimit();
    m_goal = goal;
    emit goalChanged();
    if (showed != showsTimeLimit())
        emit showsTimeLimitChanged();
}

void FocusOwnGoalModel::setMinutesFromSlider(double value)
{
    const int minutes = qBound(5, int(value), 180);
    if (minutes == m_minutes)
        return;
    m_minutes = minutes;
    emit focusMinutesChanged();
}

bool FocusOwnGoalModel::showsTimeLimit() const
{
    return !SetupText::trimmedGoal(m_goal).isEmpty();
}

bool FocusOwnGoalModel::isVisible() const
{
    return !m_state->isTimerActive();
}

void FocusOwnGoalModel::start()
{
    const QString goal = SetupText::trimmedGoal(m_goal);
    if (goal.isEmpty())
        return;
    m_state->startFocus(goal, m_minutes, !m_reduceMotion());
    setGoal(QString());
}
