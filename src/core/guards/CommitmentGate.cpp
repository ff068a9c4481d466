/*
 * Runs the countdown that must end before a held-back stop can be confirmed, and words the card
 * for it. show() sets the action and starts the ticker, tick() takes off a second at a time, and
 * changed() has the properties read again. m_action says whether the gate is up, while m_shown
 * outlives it so the texts stay; readiness needs both a gate that is up and no seconds left.
 */
#include "CommitmentGate.h"

CommitmentGate::CommitmentGate(QObject *parent) : QObject(parent)
{
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &CommitmentGate::tick);
}

QString CommitmentGate::clock(qint64 seconds)
{
    const qint64 s = std::max<qint64>(0, seconds);
    // 3725 gives "1:02:05" and 125 gives "2:05".
    if (s >= 3600)
        return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
    return QString::asprintf("%lld:%02lld", s / 60, s % 60);
}

int CommitmentGate::waitFor(Action action)
{
    return action == Action::Pause ? 10 : 20;
}

// A sign-out ends the running session as a quit does, and the gate asks it in the same form.
QString CommitmentGate::titleFor(Action action)
{
    switch (action) {
    case Action::Pause:
        return QStringLiteral("Pause this session?");
    case Action::End:
        return QStringLiteral("End this session early?");
    case Action::Quit:
        return QStringLiteral("Quit Sarvel mid-session?");
    case Action::SignOut:
        return QStringLiteral("Sign out mid-session?");
    case Action::SignOutEverywhere:
        return QStringLiteral("Sign out everywhere mid-session?");
    case Action::ShieldOff:
        return QStringLiteral("Turn off the Shield?");
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new action lacks its title.
    return {};
}

QString CommitmentGate::confirmLabelFor(Action action)
{
    switch (action) {
    case Action::Pause:
        return QStringLiteral("Pause");
    case Action::End:
        return QStringLiteral("End session");
    case Action::Quit:
        return QStringLiteral("Quit Sarvel");
    case Action::SignOut:
        return QStringLiteral("Sign out");
    case Action::SignOutEverywhere:
        return QStringLiteral("Sign out everywhere");
    case Action::ShieldOff:
        return QStringLiteral("Turn off the Shield");
    }
    return {};
}

QString CommitmentGate::message(qint64 secondsRemaining)
{
    return clock(secondsRemaining) + QStringLiteral(" left. You set this time for a reason. Take a breath before you decide.");
}

QString CommitmentGate::quotedGoal(const QString &goal)
{
    if (goal.isEmpty())
        return {};
    return QChar(0x201C) + goal + QChar(0x201D);
}

void CommitmentGate::show(std::optional<Action> action)
{
    // Hiding a gate that is already hidden also ends here, without a signal.
    if (action == m_action)
        return;
    m_action = action;
    m_ticker.stop();
    if (m_action) {
        // Set only when a gate appears. Hiding leaves it and the seconds left as they were, which
        // the fading card still reads.
        m_shown = m_action;
        m_secondsLeft = waitFor(*m_action);
        m_ticker.start();
    }
    emit changed();
}

void CommitmentGate::restart()
{
    if (!m_action)
        return;
    m_secondsLeft = waitFor(*m_action);
    // Starting a running QTimer begins its interval anew, so the first second is a full one; it
    // also wakes a ticker that had stopped at zero.
    m_ticker.start();
    emit changed();
}

void CommitmentGate::tick()
{
    if (!m_action)
        return;
    // Callers other than the timer can reach this too, so the count is kept from going below zero.
    if (m_secondsLeft > 0)
        --m_secondsLeft;
    // Stops on the very tick that reaches zero; the signal below still goes out, so the card
    // learns it is ready.
    if (m_secondsLeft <= 0)
        m_ticker.stop();
    emit changed();
}

double CommitmentGate::ringFraction() const
{
    const int w = wait();
    // A pause with 4 of its 10 seconds left gives 0.4. Before any gate was shown the wait is 0,
    // and the check avoids dividing by it.
    return w > 0 ? double(std::max(0, m_secondsLeft)) / w : 0.0;
}

QString CommitmentGate::ringText() const
{
    return m_secondsLeft > 0 ? QString::number(m_secondsLeft) : QStringLiteral("OK");
}

QString CommitmentGate::confirmText() const
{
    if (!m_shown)
        return {};
    const QString label = confirmLabelFor(*m_shown);
    // Reads "Pause in 7s" while counting, then just "Pause".
    if (m_secondsLeft > 0)
        return label + QStringLiteral(" in ") + QString::number(m_secondsLeft) + QStringLiteral("s");
    return label;
}

QString CommitmentGate::confirmHint() const
{
    if (!m_shown || m_secondsLeft <= 0)
        return {};
    return QStringLiteral("Available in ") + QString::number(m_secondsLeft) + QStringLiteral(" seconds");
}
