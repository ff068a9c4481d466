/*
 * Presents the app state's timer as the focus page's card, and works out the page's widths and
 * scroll length. State changes come in through the constructor's connections and go out as
 * separate signals for time, goal and button, session and shield, so a passing second doesn't
 * refresh everything. Values are read live from the state; only the last session flag is kept, to
 * notice when it flips. The buttons call back into the state.
 */
#include "FocusTimerModel.h"

#include "FocusDialModel.h"
#include "SetupText.h"
#include "session/MeboAppStateManager.h"

QString FocusTimerModel::formattedTimeFor(qint64 seconds)
{
    return SetupText::minutesSeconds(seconds);
}

// A paused session counts once some of its time is used: with a goal and a total of 1500, 1200
// remaining is a session, while an untouched 1500 or a finished 0 is not.
bool FocusTimerModel::hasSessionFor(bool isTimerActive, bool isGoalDefined, qint64 remaining, qint64 total)
{
    return isTimerActive || (isGoalDefined && remaining > 0 && remaining < total);
}

// Leaves 28 on each side up to a cap of 1160: a page of 1000 gives 944, a page of 1400 gives 1160
// with a side inset of 120.
double FocusTimerModel::contentWidth(double pageWidth)
{
    return qMin(1160.0, qMax(0.0, pageWidth - 56));
}

double FocusTimerModel::sideInset(double pageWidth)
{
    return (pageWidth - contentWidth(pageWidth)) * 0.5;
}

double FocusTimerModel::dialDiameter(double width) const
{
    return FocusDialModel::diameterFitting(width);
}

// The added 480 equals `FocusSplit::distance`, so even short cards leave room to scroll through
// the whole split; the 8 matches the column's final gap below the inset. With height 800, inset 50
// and cards of 900 this is 1018 + 480 = 1498.
double FocusTimerModel::scrollHeight(double fullHeight, double topInset, double cardsHeight)
{
    return qMax(fullHeight, topInset + 8 + cardsHeight + 60) + 480;
}

FocusTimerModel::FocusTimerModel(MeboAppStateManager *state, QObject *parent) : QObject(parent), m_state(state)
{
    connect(state, &MeboAppStateManager::timerSecondsRemainingChanged, this, [this] {
        emit timeChanged();
        refreshSession();
    });
    // One loop can serve these signals because their member pointers share one type; a signal with
    // another signature needs its own connect.
    for (auto signal : {&MeboAppStateManager::isTimerActiveChanged, &MeboAppStateManager::isGoalDefinedChanged,
                        &MeboAppStateManager::focusGoalChanged}) {
        connect(state, signal, this, [this] {
            emit stateChanged();
            refreshSession();
        });
    }
    // The total affects only the session test, so neither the time nor the state signal is sent.
    connect(state, &MeboAppStateManager::timerTotalSecondsChanged, this, &FocusTimerModel::refreshSession);
    connect(state, &MeboAppStateManager::isShieldActiveChanged, this, &FocusTimerModel::shieldChanged);
    // Seeds the flag without a signal, so the first `hasSessionChanged` marks a real flip.
    m_hasSession = hasSession();
}

void FocusTimerModel::refreshSession()
{
    const bool now = hasSession();
    if (now == m_hasSession)
        return;
    m_hasSession = now;
    emit hasSessionChanged();
}

QString FocusTimerModel::formattedTime() const
{
    return formattedTimeFor(m_state->timerSecondsRemaining());
}

bool FocusTimerModel::goalIsSet() const
{
    return m_state->isGoalDefined() || m_state->isTimerActive();
}

QString FocusTimerModel::goalLine() const
{
    return goalIsSet() ? m_state->focusGoal() : QStringLiteral("No goal set yet");
}

QString FocusTimerModel::primaryTitle() const
{
    // The running timer is tested first, because a goal is usually defined then too and would give
    // the Resume title.
    if (m_state->isTimerActive())
        return QStringLiteral("Pause Focus");
    if (m_state->isGoalDefined())
        return QStringLiteral("Resume Focus");
    return QStringLiteral("Start Focus");
}

QString FocusTimerModel::primarySymbol() const
{
    return m_state->isTimerActive() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

bool FocusTimerModel::hasSession() const
{
    return hasSessionFor(m_state->isTimerActive(), m_state->isGoalDefined(), m_state->timerSecondsRemaining(),
                         m_state->timerTotalSeconds());
}

bool FocusTimerModel::isShieldActive() const
{
    return m_state->isShieldActive();
}

QString FocusTimerModel::shieldBadgeText() const
{
    return isShieldActive() ? QStringLiteral("Shield Engaged") : QStringLiteral("Shield Paused");
}

QString FocusTimerModel::shieldBadgeSymbol() const
{
    return isShieldActive() ? QStringLiteral("shield.fill") : QStringLiteral("shield.slash");
}

void FocusTimerModel::primary()
{
    // The same condition as `goalIsSet`, so the set-up opens just when the goal line says that no
    // goal is set.
    if (m_state->isGoalDefined() || m_state->isTimerActive())
        m_state->toggleTimer();
    else
        m_state->setIsSessionSetupPresented(true);
}

void FocusTimerModel::reset()
{
    m_state->resetTimer();
}
