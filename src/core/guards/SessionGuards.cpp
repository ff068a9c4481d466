/*
 * Sits between the session state manager and the views: state signals come in, display texts and
 * the topmost key-taking layer go out, and user actions go back to the state manager. Panel and
 * check-in figures are read live from the state, while gate, pause and celebration texts come from
 * held copies that holdWhatIsShown() refreshes. The top layer is worked out by refreshTopLayer()
 * from the gate, the current moment and the stack of layers that views open and close by token.
 * Held copies must be refreshed before changed() is emitted, since views read them on that signal.
 */
#include "SessionGuards.h"
#include "platform/Installed.h"

#include "CheckInGeometry.h"
#include "SessionMoments.h"
#include "foundation/Pages.h"
#include "session/MeboAppStateManager.h"

#include <algorithm>

namespace {
SessionGuards *g_shared = nullptr;

PauseReasonPrompt::NoteCheck noteCheck()
{
    // Translates the state manager's convention, where a null string means no problem, into an
    // optional. The test is isNull(), so an empty but non-null string still counts as a problem.
    return [](const QString &note) -> std::optional<QString> {
        const QString problem = MeboAppStateManager::otherPauseReasonProblem(note);
        if (problem.isNull())
            return std::nullopt;
        return problem;
    };
}

Celebration::Record record(const MeboAppStateManager *state)
{
    Celebration::Record r;
    if (const auto c = state->completedSession()) {
        r.goal = c->goal;
        r.minutes = int(c->minutes);
        r.stepsDone = int(c->stepsDone);
        r.stepsTotal = int(c->stepsTotal);
        r.distractionsBlocked = int(c->distractionsBlocked);
        r.endedEarly = c->endedEarly;
    }
    return r;
}
} // namespace

SessionGuards::SessionGuards(MeboAppStateManager *state, QObject *parent) : QObject(parent), m_state(state)
{
    // One handler serves these signals: hold first, then emit, so that getters called from
    // changed() already return the fresh texts.
    const auto notify = [this] {
        holdWhatIsShown();
        emit changed();
    };
    connect(m_state, &MeboAppStateManager::focusGoalChanged, this, notify);
    connect(m_state, &MeboAppStateManager::isGoalDefinedChanged, this, notify);
    connect(m_state, &MeboAppStateManager::timerSecondsRemainingChanged, this, notify);
    connect(m_state, &MeboAppStateManager::timerTotalSecondsChanged, this, notify);
    connect(m_state, &MeboAppStateManager::completedSessionChanged, this, notify);
    connect(m_state, &MeboAppStateManager::isAdaptiveTimeOnChanged, this, notify);
    connect(m_state, &MeboAppStateManager::plannedTotalSecondsChanged, this, notify);
    connect(m_state, &MeboAppStateManager::isPauseReasonPresentedChanged, this, notify);
    connect(m_state, &MeboAppStateManager::commitmentRequestChanged, this, &SessionGuards::syncGate);
    // Connected after notify on the same signal; Qt runs slots in connection order, so the held
    // texts are current before topLayerChanged() goes out.
    connect(m_state, &MeboAppStateManager::completedSessionChanged, this, &SessionGuards::refreshTopLayer);
    connect(m_state, &MeboAppStateManager::isPauseReasonPresentedChanged, this, &SessionGuards::refreshTopLayer);
    connect(m_state, &MeboAppStateManager::isTimerActiveChanged, this, [this] {
        // The prompt closes when the timer stops by any other road.
        if (!m_state->isTimerActive() && m_state->isPauseReasonPresented())
            m_state->setIsPauseReasonPresented(false);
        // Runs after the prompt flag is dropped: moment() is then no longer Pause, so the held
        // status line keeps its last wording instead of being rewritten for a stopped timer.
        holdWhatIsShown();
        emit changed();
    });
    // Picks up a stop request that was already pending before the signals were connected.
    syncGate();
}

void SessionGuards::holdWhatIsShown()
{
    // Each block writes only while its guard is up; no branch clears the fields, because a closing
    // guard still reads them.
    if (m_gate.isShown()) {
        m_gateGoalLine = CommitmentGate::quotedGoal(m_state->focusGoal());
        m_gateMessage = CommitmentGate::message(m_state->timerSecondsRemaining());
    }
    if (moment() == Layer::Pause)
        m_pauseStatusLine = PauseReasonPrompt::statusLine(m_state->timerSecondsRemaining(), m_state->focusGoal());
    if (m_state->completedSession())
        m_celebration = record(m_state);
}

SessionGuards *SessionGuards::shared()
{
    return installedInstance(g_shared, "SessionGuards");
}

void SessionGuards::setShared(SessionGuards *instance)
{
    g_shared = instance;
}

SessionGuards *SessionGuards::ifInstalled()
{
    return g_shared;
}

void SessionGuards::syncGate()
{
    // The gate must take the request first, because holdWhatIsShown() and refreshTopLayer() both
    // ask m_gate.isShown().
    m_gate.show(m_state->commitmentRequest());
    holdWhatIsShown();
    refreshTopLayer();
    emit changed();
}

void SessionGuards::refreshTopLayer()
{
    // Opened layers rank below Celebration, so none of them can displace a moment or the gate,
    // whose token stays 0.
    Layer top = m_gate.isShown() ? Layer::Gate : moment();
    int token = 0;
    // Of equal layers the one opened last stands on top.
    for (const OpenLayer &open : std::as_const(m_opened)) {
        // The >= lets a later entry replace an equal one: with Sheet 1, Panel 2 and Sheet 3 open,
        // the result is Sheet with token 3.
        if (open.layer >= top) {
            top = open.layer;
            token = open.token;
        }
    }
    // The token counts too: closing the upper of two sheets leaves the layer at Sheet but changes
    // which view holds the keys, and that must be signalled.
    if (top == m_topLayer && token == m_topToken)
        return;
    m_topLayer = top;
    m_topToken = token;
    emit topLayerChanged();
}

int SessionGuards::openLayer(Layer layer)
{
    if (layer != Layer::Panel && layer != Layer::Sheet && layer != Layer::CheckIn)
        return 0;
    const bool sheetBefore = sheetOpen();
    // Tokens start at 1 and keep counting up, so 0 is free to mean refused and a closed layer's
    // token does not come back.
    m_opened.append({++m_lastToken, layer});
    refreshTopLayer();
    if (sheetOpen() != sheetBefore)
        emit sheetOpenChanged();
    return m_lastToken;
}

bool SessionGuards::sheetOpen() const
{
    return std::any_of(m_opened.cbegin(), m_opened.cend(), [](const OpenLayer &open) { return open.layer == Layer::Sheet; });
}

void SessionGuards::closeLayer(int token)
{
    if (token <= 0)
        return;
    const bool sheetBefore = sheetOpen();
    // Removal is by token, not from the end, so layers may close in any order; an unknown token
    // removes nothing.
    m_opened.removeIf([token](const OpenLayer &open) { return open.token == token; });
    refreshTopLayer();
    if (sheetOpen() != sheetBefore)
        emit sheetOpenChanged();
}

void SessionGuards::windowShown()
{
    m_gate.restart();
}

QString SessionGuards::gateGoalLine() const
{
    return m_gateGoalLine;
}

QString SessionGuards::gateMessage() const
{
    return m_gateMessage;
}

void SessionGuards::cancelCommitment()
{
    m_state->cancelCommitment();
}

void SessionGuards::confirmCommitment()
{
    if (!m_gate.isReady())
        return;
    m_state->confirmCommitment();
}

SessionGuards::Layer SessionGuards::moment() const
{
    if (m_state->completedSession())
        return Layer::Celebration;
    if (m_state->isPauseReasonPresented())
        return Layer::Pause;
    return Layer::Empty;
}

QStringList SessionGuards::pauseReasons() const
{
    return PauseReasonPrompt::reasons();
}

QString SessionGuards::pauseStatusLine() const
{
    return m_pauseStatusLine;
}

bool SessionGuards::pauseAsksForNote(const QString &reason) const
{
    return PauseReasonPrompt::asksForNote(reason);
}

bool SessionGuards::canConfirmPause(const QString &reason, const QString &otherText) const
{
    return PauseReasonPrompt::canConfirm(reason, otherText, noteCheck());
}

QString SessionGuards::pauseHint(const QString &reason, const QString &otherText) const
{
    return PauseReasonPrompt::hint(reason, otherText, noteCheck());
}

QString SessionGuards::pauseConfirmLabel(const QString &reason) const
{
    return PauseReasonPrompt::confirmLabel(reason);
}

void SessionGuards::confirmPause(const QString &reason, const QString &otherText)
{
    if (!canConfirmPause(reason, otherText))
        return;
    // Maps the label to the state manager's own reason value; a label it does not know ends the
    // call with nothing paused.
    const auto value = MeboAppStateManager::pauseReasonFromText(reason);
    if (!value)
        return;
    m_state->confirmPause(*value, PauseReasonPrompt::note(reason, otherText));
}

void SessionGuards::keepFocusing()
{
    m_state->setIsPauseReasonPresented(false);
}

QString SessionGuards::celebrationTitle() const
{
    // Before any session has been celebrated the default Record gives "Session complete"; the
    // other celebration getters answer empty.
    return Celebration::title(m_celebration.value_or(Celebration::Record()));
}

QString SessionGuards::celebrationGoal() const
{
    return m_celebration ? m_celebration->goal : QString();
}

QStringList SessionGuards::celebrationStats() const
{
    return m_celebration ? Celebration::stats(*m_celebration) : QStringList();
}

QString SessionGuards::celebrationAnnouncement() const
{
    return m_celebration ? Celebration::announcement(*m_celebration) : QString();
}

void SessionGuards::closeCelebration(bool startAnother)
{
    m_state->dismissCelebration();
    m_state->resetTimer();
    m_state->setIsCountdownPresented(false);
    if (startAnother)
        m_state->setSelectedTab(Pages::dashboard);
}

MenuBarTimer::Snapshot SessionGuards::snapshot() const
{
    MenuBarTimer::Snapshot s;
    s.isTimerActive = m_state->isTimerActive();
    s.isGoalDefined = m_state->isGoalDefined();
    s.secondsRemaining = m_state->timerSecondsRemaining();
    s.totalSeconds = m_state->timerTotalSeconds();
    s.goal = m_state->focusGoal();
    return s;
}

QString SessionGuards::panelTime() const
{
    return CommitmentGate::clock(m_state->timerSecondsRemaining());
}

void SessionGuards::panelPrimary()
{
    if (m_state->isTimerActive()) {
        // Only pausing calls the app forward, before the timer is toggled; resuming leaves the
        // window where it is.
        emit showAppRequested();
        m_state->toggleTimer();
    } else {
        m_state->toggleTimer();
    }
}

void SessionGuards::panelEnd()
{
    emit showAppRequested();
    m_state->requestStop(MeboAppStateManager::End);
}

void SessionGuards::panelStart()
{
    m_state->setSelectedTab(Pages::dashboard);
    emit showAppRequested();
}

void SessionGuards::panelOpen()
{
    emit showAppRequested();
}

void SessionGuards::panelQuit()
{
    m_state->requestStop(MeboAppStateManager::Quit);
    // The window is called forward only if the stop was held back as a commitment request, which
    // is known only after requestStop() returns.
    if (m_state->commitmentRequest())
        emit showAppRequested();
}

bool SessionGuards::showsCheckInTimeLeft() const
{
    return m_state->isTimerActive();
}

QString SessionGuards::checkInTimeLeft() const
{
    return CheckInGeometry::timeLeft(m_state->timerSecondsRemaining());
}

QString SessionGuards::checkInGoalLine() const
{
    const QString goal = m_state->focusGoal();
    return goal.isEmpty() ? QString() : QStringLiteral("Goal: ") + goal;
}

bool SessionGuards::showsAdaptivePreview() const
{
    return m_state->isAdaptiveTimeOn();
}

QString SessionGuards::adaptivePreview(double progress) const
{
    return adaptivePreviewFor(m_state->timerTotalSeconds(), m_state->timerSecondsRemaining(), m_state->plannedTotalSeconds(),
                              progress);
}

double SessionGuards::checkInStep(double progress, int direction) const
{
    return CheckInGeometry::stepProgress(progress, direction);
}

QString SessionGuards::checkInPercent(double progress) const
{
    return CheckInGeometry::percentText(progress);
}

QString SessionGuards::adaptivePreviewFor(qint64 total, qint64 remaining, qint64 planned, double progress)
{
    const qint64 elapsed = total - remaining;
    // The cast drops the fraction: 0.9 becomes 0 and gets the hint to move the slider, 99.9
    // becomes 99 and is not yet treated as the end.
    const qint64 p = qint64(progress);
    if (elapsed <= 0 || p < 1)
        return QStringLiteral("Adaptive time: move the slider to adjust the time left.");
    const auto left = MeboAppStateManager::adaptedRemaining(elapsed, remaining, planned, p);
    if (!left)
        return QStringLiteral("Adaptive time: move the slider to adjust the time left.");
    if (p >= 100 || *left == 0)
        return QStringLiteral("Adaptive time: checking in at 100% ends the session.");
    // Whole minutes, rounded down: 750 seconds left reads as 12 min.
    return QStringLiteral("Adaptive time: ") + QString::number(*left / 60) + QStringLiteral(" min left after this check-in.");
}
