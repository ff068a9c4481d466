#include "QuitController.h"

#include "foundation/SaveNotice.h"
#include "session/AppQuit.h"
#include "session/MeboAppStateManager.h"
#include "platform/SessionEvents.h"
#include "screentime/NowPlayingService.h"
#include "screentime/ScreenUsageTracker.h"
#include "shield/FocusModeManager.h"

#include <QCoreApplication>

QuitController::QuitController(const Services &services, QObject *parent)
    : QObject(parent), m_state(services.state), m_services(services)
{
    // While the clock runs, power-off waits for the quit permission to be set, so the saved
    // running session outlives the restart.
    if (services.state && services.sessionEvents) {
        connect(services.state, &MeboAppStateManager::isTimerActiveChanged, this, [this] {
            if (m_state)
                m_services.sessionEvents->holdShutdown(m_state->isTimerActive());
        });
    }
    if (SaveNotice *saves = services.saves) {
        connect(saves, &SaveNotice::quitAnswered, this, [this](bool quitAnyway) {
            if (m_asking)
                stopAsking(quitAnyway);
        });
        // Everything written while the question stood: the quit the student asked for goes on.
        connect(saves, &SaveNotice::failingChanged, this, [this, saves] {
            if (m_asking && !saves->isFailing())
                stopAsking(true);
        });
    }
}

bool QuitController::gateHolds() const
{
    return !AppQuit::isAllowed() && m_state && m_state->isTimerActive() && m_state->isCommitmentModeOn();
}

QuitController::Reply QuitController::shouldTerminate(std::function<void()> finish)
{
    if (gateHolds()) {
        m_state->setCommitmentRequest(MeboAppStateManager::Quit);
        if (bringForward)
            bringForward();
        return Cancel;
    }
    FocusModeManager *focus = m_services.focusMode;
    if (!focus)
        return TerminateNow;
    // A switch still under way may be turning Do Not Disturb on: wait for it, then switch off.
    if (focus->isFocusActive() || focus->isSwitching()) {
        // Whatever turning Do Not Disturb off achieves, the quit goes on afterwards.
        focus->deactivate([finish = std::move(finish)] {
            if (finish)
                finish();
        });
        return TerminateLater;
    }
    return TerminateNow;
}

void QuitController::requestQuit()
{
    quit(Asker::Student);
}

void QuitController::quit(Asker asker)
{
    if (m_terminated)
        return;
    if (m_asking) {
        // A quit nobody can answer does not wait for the question; the student's own quit
        // shows it again.
        if (asker == Asker::Nobody) {
            m_asking = false;
            m_services.saves->stopAsking();
            decide();
        } else if (showWindow) {
            showWindow();
        }
        return;
    }
    if (m_waiting)
        return;
    m_quitting = true;
    m_waiting = true;
    // The question comes when the quit would really happen: past the commitment gate, and only
    // for a quit the student asked for (an update install and a power-off have nobody to ask).
    if (asker == Asker::Student && AppQuit::reason() == AppQuit::Reason::ordinary && !gateHolds() && !writeAll()) {
        m_asking = true;
        m_services.saves->askBeforeQuit();
        if (showWindow)
            showWindow();
        return;
    }
    decide();
}

void QuitController::stopAsking(bool goOn)
{
    m_asking = false;
    m_services.saves->stopAsking();
    if (goOn) {
        decide();
        return;
    }
    // Kept open: a quit the gate let through is not left allowed for the next one.
    AppQuit::withdrawOrdinary();
    m_quitting = false;
    m_waiting = false;
    emit quitCancelled();
}

void QuitController::decide()
{
    // The wait may end inside the call (then finish after it) or later.
    auto inside = std::make_shared<bool>(true);
    auto finishedInside = std::make_shared<bool>(false);
    QPointer<QuitController> self(this);
    const Reply reply = shouldTerminate([self, inside, finishedInside] {
        if (*inside) {
            *finishedInside = true;
            return;
        }
        if (self)
            self->finish();
    });
    *inside = false;
    switch (reply) {
    case Cancel:
        m_quitting = false;
        m_waiting = false;
        emit quitCancelled();
        return;
    case TerminateNow:
        finish();
        return;
    case TerminateLater:
        // The wait may have ended inside the call already.
        if (*finishedInside)
            finish();
        return;
    }
}

void QuitController::finish()
{
    m_waiting = false;
    if (m_terminated)
        return;
    m_terminated = true;
    willTerminate();
    if (terminate)
        terminate();
    else if (QCoreApplication::instance())
        QCoreApplication::quit();
}

void QuitController::willTerminate()
{
    if (m_willTerminateDone)
        return;
    m_willTerminateDone = true;
    // After an update install or a power-off the running session is picked up at next launch.
    // Forgotten first, so that nothing written after brings it back.
    if (AppQuit::reason() == AppQuit::Reason::ordinary && m_state)
        m_state->endRunningSessionForQuit();
    saveHeld();
    if (m_services.saves)
        m_services.saves->logFailures();
}

void QuitController::writeHeld()
{
    // The clock adds focus seconds every second but writes them every 30: the last ones go to
    // the account's file now, whichever way the process ends.
    if (m_state && m_state->accountUserID())
        m_state->saveStats();
    // The time measured since the last save goes to the account's file.
    if (m_services.screenUsage)
        m_services.screenUsage->applicationWillTerminate();
}

bool QuitController::writeAll()
{
    if (!m_services.saves)
        return true;
    m_services.saves->retry();
    writeHeld();
    return !m_services.saves->isFailing();
}

void QuitController::saveHeld()
{
    // What could not be written before goes first, from what memory holds now.
    if (m_services.saves)
        m_services.saves->retry();
    writeHeld();
    // The listening counters, then the media lowered for the assistant put back (at most 1.5 s).
    if (m_services.nowPlaying)
        m_services.nowPlaying->applicationWillTerminate();
}

void QuitController::powerOffRequested()
{
    AppQuit::allowFor(AppQuit::Reason::powerOff);
}

void QuitController::sessionEndAnnounced()
{
    m_sessionEnding = true;
}

void QuitController::terminationRequested()
{
    if (m_sessionEnding)
        AppQuit::allowFor(AppQuit::Reason::powerOff);
    quit(Asker::Nobody);
}
