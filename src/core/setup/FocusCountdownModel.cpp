#include "FocusCountdownModel.h"

#include "SetupText.h"

#include "session/MeboAppStateManager.h"

QString FocusCountdownModel::elapsedTextFor(qint64 total, qint64 remaining)
{
    const qint64 e = qMax<qint64>(0, total - remaining);
    return QStringLiteral("%1:%2").arg(e / 60).arg(e % 60, 2, 10, QLatin1Char('0'));
}

QString FocusCountdownModel::statusLineFor(bool isTimerActive, qint64 remaining)
{
    if (remaining == 0)
        return QStringLiteral("Finished");
    return isTimerActive ? QStringLiteral("Working on") : QStringLiteral("Paused on");
}

QString FocusCountdownModel::goalLineFor(const QString &goal)
{
    return goal.isEmpty() ? QStringLiteral("Your session") : goal;
}

QString FocusCountdownModel::endsAtTextFor(bool isTimerActive, qint64 remaining, const QDateTime &now, const QLocale &locale)
{
    if (isTimerActive && remaining != 0)
        return SetupText::hoursAndMinutes(now.addSecs(remaining).time(), locale);
    return remaining != 0 ? QStringLiteral("Paused") : QStringLiteral("Done");
}

FocusCountdownModel::FocusCountdownModel(MeboAppStateManager *state, Clock *clock, QObject *parent)
    : QObject(parent), m_state(state), m_clock(clock)
{
    for (auto signal :
         {&MeboAppStateManager::timerSecondsRemainingChanged, &MeboAppStateManager::timerTotalSecondsChanged,
          &MeboAppStateManager::isTimerActiveChanged, &MeboAppStateManager::focusGoalChanged, &MeboAppStateManager::statsChanged})
        connect(state, signal, this, &FocusCountdownModel::figuresChanged);
}

QString FocusCountdownModel::elapsedText() const
{
    return elapsedTextFor(m_state->timerTotalSeconds(), m_state->timerSecondsRemaining());
}

QString FocusCountdownModel::endsAtText() const
{
    return endsAtTextFor(m_state->isTimerActive(), m_state->timerSecondsRemaining(), m_clock->now(), m_locale);
}

QString FocusCountdownModel::blockedText() const
{
    return QString::number(m_state->sessionDistractions());
}

QString FocusCountdownModel::statusLine() const
{
    return statusLineFor(m_state->isTimerActive(), m_state->timerSecondsRemaining());
}

QString FocusCountdownModel::goalLine() const
{
    return goalLineFor(m_state->focusGoal());
}

bool FocusCountdownModel::isFinished() const
{
    return m_state->timerSecondsRemaining() == 0;
}

QString FocusCountdownModel::pauseTitle() const
{
    return m_state->isTimerActive() ? QStringLiteral("Pause") : QStringLiteral("Resume");
}

QString FocusCountdownModel::pauseSymbol() const
{
    return m_state->isTimerActive() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

void FocusCountdownModel::setConfirmingEnd(bool on)
{
    if (on == m_confirmingEnd)
        return;
    m_confirmingEnd = on;
    emit confirmingEndChanged();
}

void FocusCountdownModel::back()
{
    m_state->setIsCountdownPresented(false);
}

void FocusCountdownModel::toggle()
{
    m_state->toggleTimer();
}

void FocusCountdownModel::reset()
{
    m_state->resetTimer();
}

void FocusCountdownModel::end()
{
    if (m_state->isCommitmentModeOn() && m_state->isTimerActive())
        m_state->requestStop(MeboAppStateManager::End);
    else
        setConfirmingEnd(true);
}

void FocusCountdownModel::confirmEnd()
{
    setConfirmingEnd(false);
    m_state->completeSession(true);
}

void FocusCountdownModel::done()
{
    m_state->resetTimer();
    m_state->setIsCountdownPresented(false);
}
