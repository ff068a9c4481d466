#include "FocusDialModel.h"

#include "SetupText.h"
#include "design/SquircleTokens.h"
#include "session/MeboAppStateManager.h"

#include <numbers>

double FocusDialModel::progressFor(qint64 remaining, qint64 total)
{
    return total > 0 ? double(remaining) / double(total) : 0.0;
}

double FocusDialModel::secondHandAngleFor(qint64 remaining, qint64 total)
{
    return 6.0 * double(qMax<qint64>(0, total - remaining));
}

QString FocusDialModel::timeTextFor(qint64 remaining)
{
    return SetupText::minutesSeconds(remaining);
}

double FocusDialModel::ringStepFor(double diameter, qint64 total)
{
    return total > 0 ? diameter * std::numbers::pi / double(total) : 0.0;
}

bool FocusDialModel::glides(double diameter, qint64 total, bool reduceMotion)
{
    return !reduceMotion && ringStepFor(diameter, total) >= 1.5;
}

QString FocusDialModel::accessibleLabelFor(qint64 remaining, const QString &goal)
{
    if (remaining == 0)
        return QStringLiteral("Session complete, ") + goal;
    return QStringLiteral("%1 minutes %2 seconds remaining, ").arg(remaining / 60).arg(remaining % 60) + goal;
}

double FocusDialModel::diameterFitting(double width)
{
    return width >= 300 + 68 ? 300 : 230;
}

FocusDialModel::FocusDialModel(MeboAppStateManager *state, QObject *parent)
    : QObject(parent), m_state(state), m_accent(SquircleTokens::accentColor(QStringLiteral("focus")))
{
    connect(state, &MeboAppStateManager::timerSecondsRemainingChanged, this, &FocusDialModel::refresh);
    connect(state, &MeboAppStateManager::timerTotalSecondsChanged, this, &FocusDialModel::refresh);
    connect(state, &MeboAppStateManager::focusGoalChanged, this, &FocusDialModel::refresh);
    refresh();
}

void FocusDialModel::setRingDiameter(double d)
{
    if (d == m_diameter)
        return;
    m_diameter = d;
    emit ringDiameterChanged();
    emit figuresChanged();
}

void FocusDialModel::setReduceMotion(bool on)
{
    if (on == m_reduceMotion)
        return;
    m_reduceMotion = on;
    emit figuresChanged();
}

void FocusDialModel::setAccent(const Color &accent)
{
    m_accent = accent;
    refresh();
}

double FocusDialModel::progress() const
{
    return progressFor(m_state->timerSecondsRemaining(), m_state->timerTotalSeconds());
}

double FocusDialModel::secondHandAngle() const
{
    return secondHandAngleFor(m_state->timerSecondsRemaining(), m_state->timerTotalSeconds());
}

bool FocusDialModel::isComplete() const
{
    return m_state->timerSecondsRemaining() == 0;
}

bool FocusDialModel::ringGlides() const
{
    return glides(m_diameter, m_state->timerTotalSeconds(), m_reduceMotion);
}

QString FocusDialModel::goal() const
{
    return m_state->focusGoal();
}

QString FocusDialModel::accessibleLabel() const
{
    return accessibleLabelFor(m_state->timerSecondsRemaining(), m_state->focusGoal());
}

void FocusDialModel::refresh()
{
    emit figuresChanged();
    const QVariantMap props{{QStringLiteral("text"), timeTextFor(m_state->timerSecondsRemaining())},
                            {QStringLiteral("accent"), m_accent.hexRGB()}};
    if (props != m_timeProps) {
        m_timeProps = props;
        emit timePropsChanged();
    }
}
