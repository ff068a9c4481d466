#include "SessionIntroModel.h"

#include "session/MeboAppStateManager.h"

SessionIntroModel::SessionIntroModel(MeboAppStateManager *state, WebScheduler *scheduler, QObject *parent)
    : QObject(parent), m_state(state), m_scheduler(scheduler)
{}

SessionIntroModel::~SessionIntroModel()
{
    if (m_watchdog)
        m_scheduler->cancel(m_watchdog);
}

void SessionIntroModel::shown()
{
    m_shown = true;
    restartWatchdog();
}

void SessionIntroModel::hidden()
{
    if (!m_shown)
        return;
    m_shown = false;
    if (m_watchdog) {
        m_scheduler->cancel(m_watchdog);
        m_watchdog = 0;
    }
    finish();
}

void SessionIntroModel::handle(const QString &message)
{
    if (!m_shown)
        return;
    if (message == QLatin1String("flying"))
        restartWatchdog();
    else if (message == QLatin1String("done"))
        finish();
}

void SessionIntroModel::restartWatchdog()
{
    if (m_watchdog)
        m_scheduler->cancel(m_watchdog);
    m_watchdog = m_scheduler->after(kWatchdogSeconds, this, [this] {
        m_watchdog = 0;
        finish();
    });
}

void SessionIntroModel::finish()
{
    // Does nothing once the intro has ended, so "done" and the watchdog start the timer once.
    if (m_state)
        m_state->finishSessionIntro(true);
}
