/*
 * Runs a focus session from its start to the celebration and keeps the clock, Shield, Do Not
 * Disturb, check-ins and saved session in step. startSession() sets the goal and length,
 * toggleTimer() turns the clock on, tick() measures what is left against an end date, and
 * completeSession() or resetTimer() turns it off. Starts and stops pass through
 * setIsTimerActive(), which sets the end date and updates the integrations. Counters, steps and
 * notes live in parts whose signals are passed on; publishDerived() announces the figures that
 * changed. Accounts are switched by loading or emptying those parts.
 */
#include "MeboAppStateManager.h"
#include "platform/Installed.h"

#include "account/AccountScope.h"
#include "account/AccountService.h"
#include "foundation/Pages.h"
#include "foundation/Preferences.h"
#include "habits/HabitStore.h"
#include "session/AppQuit.h"
#include "session/FocusSound.h"
#include "session/Saturating.h"
#include "shield/AppBlockingManager.h"
#include "shield/CheckInWindowManager.h"
#include "shield/FocusModeManager.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {
// The installed instance, not owned: the destructor clears it, and only when it points to the
// instance being destroyed.
MeboAppStateManager *g_shared = nullptr;

const QString kAdaptiveTimeKey = QStringLiteral("focus.adaptiveTime");
const QString kCommitmentModeKey = QStringLiteral("focus.commitmentMode");
const QString kDisplayNameKey = QStringLiteral("profile.displayName");

// Session lengths come from sliders and the assistant; a length past what an end date can
// hold saturates instead of wrapping.
qint64 minutesToSeconds(qint64 minutes)
{
    // Comparing with bound / 60 before multiplying keeps the product from overflowing. 25 minutes
    // give 1500 seconds; a length over the limit gives the limit itself.
    constexpr qint64 bound = MeboAppStateManager::maxSessionSeconds;
    if (minutes > bound / 60)
        return bound;
    if (minutes < -bound / 60)
        return -bound;
    return minutes * 60;
}

// Whole seconds, rounded up, from now to a moment.
qint64 secondsUntilRoundedUp(const QDateTime &now, const QDateTime &end)
{
    // 1500 ms ahead gives (1500 + 999) / 1000 = 2, and 1500 ms past gives -1. A single millisecond
    // left still counts as 1, so tick() ends the session only once the end date is reached.
    const qint64 ms = now.msecsTo(end);
    return ms > 0 ? (ms + 999) / 1000 : -((-ms) / 1000);
}

qint64 secondsUntilRoundedDown(const QDateTime &now, const QDateTime &end)
{
    // 4999 ms ahead gives 4 and 1 ms past gives -1, so a restored session does not gain time from
    // rounding.
    const qint64 ms = now.msecsTo(end);
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

std::optional<QUuid> parseId(const QString &text)
{
    // Text that is not a valid id parses to the null id, which is treated as no id.
    const QUuid id = QUuid::fromString(text);
    if (id.isNull())
        return std::nullopt;
    return id;
}

// Stores a plain property's new value; true when it changed, so the owner announces it.
template <class T> bool changes(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

// --- Construction

MeboAppStateManager::MeboAppStateManager(const Services &services, QObject *parent)
    : QObject(parent), m_services(services), m_clock(services.clock)
{
    Preferences *prefs = m_services.prefs;
    m_isAdaptiveTimeOn = prefs->boolValue(kAdaptiveTimeKey, false);
    const QVariant commitment = prefs->value(kCommitmentModeKey);
    // Commitment mode is on unless a stored boolean says otherwise; a missing value or one of
    // another type counts as on.
    m_isCommitmentModeOn = commitment.typeId() == QMetaType::Bool ? commitment.toBool() : true;

    setupTimer();
    m_files.setSaveReport([this](const QString &path, const QString &failure) { emit saveFinished(path, failure); });

    // The parts announce under the state's names; what the read-outs derive from them follows.
    connect(&m_statsBook, &FocusStatsBook::statsChanged, this, [this] {
        emit statsChanged();
        publishDerived();
    });
    connect(&m_steps, &FocusSteps::milestonesChanged, this, [this] {
        emit milestonesChanged();
        publishDerived();
    });
    connect(&m_steps, &FocusSteps::isCreatingChanged, this, &MeboAppStateManager::isCreatingMilestonesChanged);
    connect(&m_steps, &FocusSteps::noteChanged, this, &MeboAppStateManager::milestonesNoteChanged);
    connect(&m_notes, &ProjectNotes::notesChanged, this, &MeboAppStateManager::notesChanged);
    connect(&m_notes, &ProjectNotes::selectedIdChanged, this, &MeboAppStateManager::selectedNoteIdChanged);

    connect(m_services.habits, &HabitStore::habitsChanged, this, [this] {
        // What m_momentum holds about the habits has to go first, because publishDerived() works
        // out the readiness again straight away.
        m_momentum.forgetHabits();
        publishDerived();
    });
    // Takes the starting figures as already announced, so the first publishDerived() compares with
    // them and not with an empty record.
    m_published = currentDerived();
}

MeboAppStateManager::~MeboAppStateManager()
{
    if (g_shared == this)
        g_shared = nullptr;
}

MeboAppStateManager *MeboAppStateManager::shared()
{
    return installedInstance(g_shared, "MeboAppStateManager");
}

void MeboAppStateManager::setShared(MeboAppStateManager *instance)
{
    g_shared = instance;
}

// Marks an operation that changes the intro, countdown and tab flags in steps: what shows one
// page for the three hears once, where they settle, and builds no page for a step between.
class MeboAppStateManager::Settling
{
public:
    // A count and not a flag, because these operations nest: startFocus() calls startSession(),
    // which may call toggleTimer() and so setSelectedTab(). Only the outermost one brings it back
    // to 0 and emits changesSettled.
    explicit Settling(MeboAppStateManager *state) : m_state(state) { ++m_state->m_settling; }
    ~Settling()
    {
        if (--m_state->m_settling == 0)
            emit m_state->changesSettled();
    }
    Settling(const Settling &) = delete;
    Settling &operator=(const Settling &) = delete;

private:
    MeboAppStateManager *m_state;
};

// --- Plain properties

void MeboAppStateManager::setIsCountdownPresented(bool on)
{
    if (changes(m_isCountdownPresented, on))
        emit isCountdownPresentedChanged();
}

void MeboAppStateManager::setIsSessionIntroPlaying(bool on)
{
    if (changes(m_isSessionIntroPlaying, on))
        emit isSessionIntroPlayingChanged();
}

void MeboAppStateManager::setFocusGoal(const QString &goal)
{
    if (changes(m_focusGoal, goal))
        emit focusGoalChanged();
}

void MeboAppStateManager::setIsGoalDefined(bool on)
{
    if (changes(m_isGoalDefined, on))
        emit isGoalDefinedChanged();
}

void MeboAppStateManager::setTimerTotalSeconds(qint64 s)
{
    if (changes(m_timerTotalSeconds, s))
        emit timerTotalSecondsChanged();
}

void MeboAppStateManager::setPlannedTotalSeconds(qint64 s)
{
    if (changes(m_plannedTotalSeconds, s))
        emit plannedTotalSecondsChanged();
}

void MeboAppStateManager::setLastTimeAdjustment(const QString &text)
{
    // A null text and an empty one compare equal in Qt, so changes() would miss a step from one to
    // the other.
    if (text == m_lastTimeAdjustment && text.isNull() == m_lastTimeAdjustment.isNull())
        return;
    m_lastTimeAdjustment = text;
    emit lastTimeAdjustmentChanged();
}

void MeboAppStateManager::setCompletedSession(const std::optional<CompletedSession> &record)
{
    if (changes(m_completedSession, record))
        emit completedSessionChanged();
}

QVariant MeboAppStateManager::completedSessionForViews() const
{
    // An empty QVariant stands for no finished session, so views can tell it from a record.
    return m_completedSession ? QVariant(m_completedSession->toVariantMap()) : QVariant();
}

void MeboAppStateManager::setIsPauseReasonPresented(bool on)
{
    if (changes(m_isPauseReasonPresented, on))
        emit isPauseReasonPresentedChanged();
}

void MeboAppStateManager::setIsSessionSetupPresented(bool on)
{
    if (changes(m_isSessionSetupPresented, on))
        emit isSessionSetupPresentedChanged();
}

void MeboAppStateManager::setIsAdaptiveTimeOn(bool on)
{
    // The value is stored even when it did not change, which turns a default into an explicit
    // choice; the signal follows a real change only.
    const bool changed = on != m_isAdaptiveTimeOn;
    m_isAdaptiveTimeOn = on;
    // Shared by every account of the user, so no account suffix.
    m_services.prefs->setValue(kAdaptiveTimeKey, on);
    if (changed)
        emit isAdaptiveTimeOnChanged();
}

void MeboAppStateManager::setIsCommitmentModeOn(bool on)
{
    const bool changed = on != m_isCommitmentModeOn;
    m_isCommitmentModeOn = on;
    m_services.prefs->setValue(kCommitmentModeKey, on);
    if (changed)
        emit isCommitmentModeOnChanged();
}

void MeboAppStateManager::setCommitmentRequest(std::optional<CommitmentAction> request)
{
    // A held sign-out goes with the request that held it.
    if (!isSignOut(request))
        m_heldSignOut = nullptr;
    if (changes(m_commitmentRequest, request))
        emit commitmentRequestChanged();
}

QVariant MeboAppStateManager::commitmentRequestForViews() const
{
    return m_commitmentRequest ? QVariant(int(*m_commitmentRequest)) : QVariant();
}

QString MeboAppStateManager::selectedNoteIdText() const
{
    const auto id = m_notes.selectedId();
    return id ? SessionJson::uuidText(*id) : QString();
}

void MeboAppStateManager::setSelectedNoteIdText(const QString &id)
{
    setSelectedNoteId(parseId(id));
}

void MeboAppStateManager::setDisplayName(const QString &name)
{
    if (name == m_displayName)
        return;
    // Without an active account the name is kept in memory only, as there is no scope to store it
    // under.
    m_displayName = name;
    // Keyed by the filtered identifier, the same key the account's erasure and export use.
    if (const auto userID = m_files.userID())
        m_services.prefs->setValue(kDisplayNameKey + AccountScope::scope(*userID), name);
    emit displayNameChanged();
}

// --- Observed properties

void MeboAppStateManager::setSelectedTab(const QString &tab)
{
    const Settling settling(this);
    // Choosing the current tab again announces no tab change, yet it still takes down the
    // countdown and ends a playing intro below.
    if (tab != m_selectedTab) {
        m_selectedTab = tab;
        emit selectedTabChanged();
    }
    // While a session runs the dashboard and the new-session page give way to the focus page.
    if (m_isTimerActive && Pages::shows(tab, Pages::dashboard))
        setSelectedTab(Pages::focus);
    setIsCountdownPresented(false);
    // Choosing any page during the intro starts the timer at once, without the countdown.
    if (m_isSessionIntroPlaying)
        finishSessionIntro(false);
}

void MeboAppStateManager::setIsShieldActive(bool on)
{
    if (on == m_isShieldActive)
        return;
    m_isShieldActive = on;
    emit isShieldActiveChanged();
    // While a session runs this starts or stops the Shield. At rest it takes the stopping branch,
    // and saveRunningSession() returns without writing.
    updateSessionIntegrations();
    saveRunningSession();
}

void MeboAppStateManager::setTimerSecondsRemaining(qint64 s)
{
    if (s != m_timerSecondsRemaining) {
        m_timerSecondsRemaining = s;
        emit timerSecondsRemainingChanged();
    }
    // A change from outside the clock moves the end date.
    if (!m_isApplyingTick && m_isTimerActive) {
        // tick() sets m_isApplyingTick to keep out of here. With 1500 ms left it sets 2 seconds;
        // moving the end date to match would push it back by 500 ms, and again on later ticks.
        // Other callers do mean to move it, even when the value stays the same.
        m_sessionEndDate = endDateAfter(m_timerSecondsRemaining);
        saveRunningSession();
    }
}

void MeboAppStateManager::setIsTimerActive(bool on)
{
    const Settling settling(this);
    if (on == m_isTimerActive)
        return;
    m_isTimerActive = on;
    // This signal also starts or stops the one-second timer, through the connection made in
    // setupTimer().
    emit isTimerActiveChanged();

    // The end date has to exist before saveRunningSession(), which writes nothing without one.
    // Resuming counts afresh from the seconds left, so the time spent paused is not taken off.
    if (on)
        m_sessionEndDate = endDateAfter(m_timerSecondsRemaining);
    else
        m_sessionEndDate.reset();
    updateSessionIntegrations();
    if (!on) {
        // A stopped or paused session loses its file, so it does not return after a restart.
        // putAwayAccount() sets the flag to keep the file for the account's next sign-in.
        if (!m_keepsSavedSession)
            forgetRunningSession();
        return;
    }
    saveRunningSession();
    if (Pages::shows(m_selectedTab, Pages::dashboard)) {
        // setSelectedTab() takes down the countdown, which toggleTimer() puts up just before
        // starting the clock, so its state is kept and put back.
        const bool countdown = m_isCountdownPresented;
        setSelectedTab(Pages::focus);
        setIsCountdownPresented(countdown);
    }
}

QDateTime MeboAppStateManager::endDateAfter(qint64 seconds) const
{
    // The clamp holds the end date within the session limit on either side of now, whatever number
    // comes in.
    return m_clock->now().addSecs(std::clamp(seconds, -maxSessionSeconds, maxSessionSeconds));
}

void MeboAppStateManager::updateSessionIntegrations()
{
    CheckInWindowManager *checkIns = m_services.checkIns;
    AppBlockingManager *shield = m_services.shield;
    FocusModeManager *focus = m_services.focusMode;
    if (!m_isTimerActive) {
        saveStats();
        checkIns->setIsSessionActive(false);
        checkIns->dismiss(true);
        shield->stop();
        focus->deactivate();
        return;
    }
    checkIns->setIsSessionActive(true);
    checkIns->setHistory({});
    if (m_isShieldActive)
        shield->start();
    else
        shield->stop();

    // Do Not Disturb goes on when the fresh check answers that its shortcuts are in place and the
    // desktop has a switch, never on what an earlier check found; a session that stopped
    // meanwhile leaves it off.
    QPointer<FocusModeManager> guard(focus);
    // The answer may come after either object is gone, so both are held weakly and the session
    // state is read when the answer arrives, not now.
    QPointer<MeboAppStateManager> self(this);
    focus->refreshSetupState([guard, self] {
        if (guard && self && self->m_isTimerActive && guard->canSwitchOn())
            guard->activate();
    });
}

// --- The clock

void MeboAppStateManager::setupTimer()
{
    m_timer.setInterval(1000);
    // A late tick causes no drift, since tick() reads the time left from the end date and does not
    // count its own calls.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MeboAppStateManager::tick);
    // The clock runs only while a session does: at rest nothing wakes the process for it.
    connect(this, &MeboAppStateManager::isTimerActiveChanged, this, [this] {
        if (m_isTimerActive)
            m_timer.start();
        else
            m_timer.stop();
    });
    if (m_isTimerActive)
        m_timer.start();
}

void MeboAppStateManager::tick()
{
    if (!m_isTimerActive || !m_sessionEndDate)
        return;
    const QDateTime now = m_clock->now();
    const qint64 previous = m_timerSecondsRemaining;
    const qint64 left = secondsUntilRoundedUp(now, *m_sessionEndDate);
    const qint64 remaining = std::max<qint64>(left, 0);
    // Only a falling value counts. If the system clock is set back, the time left grows, and
    // neither the display nor the statistics move until it drops below the previous value again.
    if (remaining < previous) {
        m_isApplyingTick = true;
        setTimerSecondsRemaining(remaining);
        m_isApplyingTick = false;

        // Credits the time that passed, not one second per tick: from 1000 to 997 left adds 3
        // seconds, and a tick after sleep adds the whole jump, up to what was left.
        m_statsBook.addFocusSeconds(previous - remaining);
        publishDerived();
        m_statsBook.saveIfDue();

        // A tick after sleep examines every second it jumped over, so no mark is skipped.
        const qint64 total = m_timerTotalSeconds;
        // The marks are looked up in elapsed time: with a total of 1500 and the time left going
        // from 1000 to 997, the stretch runs from 500 to 503.
        const auto marks = checkInMarks(total, Saturating::sub(total, previous), Saturating::sub(total, remaining));
        for (qint64 mark : marks) {
            Q_UNUSED(mark)
            if (m_services.checkIns->isSessionActive())
                m_services.checkIns->present();
        }
    }
    // Stands outside the block above because the time left may already be 0, as after a check-in
    // that says the work is done; the next tick then ends the session here.
    if (left < 1)
        completeSession(false);
}

// --- Lifecycle

void MeboAppStateManager::completeSession(bool endedEarly)
{
    // A paused session has its clock off but its goal still defined, so it can be completed. A
    // second call finds both off and does nothing, so the session is not recorded twice.
    if (!m_isTimerActive && !m_isGoalDefined)
        return;
    // Whole minutes worked, cut down: a total of 1500 with 300 left gives 1200 / 60 = 20, and so
    // does 1259 seconds of work.
    const qint64 minutes = Saturating::sub(m_timerTotalSeconds, m_timerSecondsRemaining) / 60;
    setIsTimerActive(false);
    setIsGoalDefined(false);
    // The pause prompt must not come back over the celebration.
    setIsPauseReasonPresented(false);
    m_services.shield->setAllowedVideoIDs({});
    m_services.habits->recordFocusSession(int(std::clamp<qint64>(minutes, 0, std::numeric_limits<int>::max())));

    // A copy of the figures as they stand now, so later changes to the steps or the goal do not
    // alter the celebration.
    CompletedSession record;
    record.goal = m_focusGoal;
    record.minutes = minutes;
    const QList<MeboMilestone> &steps = m_steps.list();
    record.stepsDone = std::count_if(steps.begin(), steps.end(), [](const MeboMilestone &m) { return m.isDone; });
    record.stepsTotal = steps.size();
    record.distractionsBlocked = m_sessionDistractions;
    record.endedEarly = endedEarly;
    setCompletedSession(record);
}

void MeboAppStateManager::dismissCelebration()
{
    const Settling settling(this);
    setCompletedSession(std::nullopt);
    resetTimer();
    setIsCountdownPresented(false);
}

void MeboAppStateManager::resetTimer()
{
    // The clock goes off first: with it running, setting the remaining seconds below would move
    // the end date and save the session. The total returns to the planned length, undoing what
    // check-ins adapted.
    setIsTimerActive(false);
    setIsPauseReasonPresented(false);
    m_services.shield->setAllowedVideoIDs({});
    setTimerTotalSeconds(m_plannedTotalSeconds);
    setTimerSecondsRemaining(m_plannedTotalSeconds);
    setLastTimeAdjustment(QString());
}

void MeboAppStateManager::confirmPause(PauseReason reason, const QString &note)
{
    // A null note means none was given; an empty one that is not null is passed on as a note.
    confirmPause(reason, note.isNull() ? std::nullopt : std::optional<QString>(note));
}

void MeboAppStateManager::confirmPause(PauseReason reason, const std::optional<QString> &note)
{
    // A note that does not pass the check leaves the prompt open and records nothing, so the
    // student can correct it.
    if (reason == Other && !otherPauseReasonProblem(note.value_or(QString())).isNull())
        return;
    setIsPauseReasonPresented(false);

    m_statsBook.recordPause(pauseReasonText(reason), reason == Other ? note : std::nullopt);

    // Finished ends the session as an early one, with its celebration; the other reasons stop the
    // clock and keep goal and time for a resume.
    if (reason == Finished)
        completeSession(true);
    else
        setIsTimerActive(false);
    saveStats();
}

void MeboAppStateManager::toggleTimer(const QString &workspaceApp)
{
    const Settling settling(this);
    // Pressing the button during a session goes through requestStop(), so commitment mode can ask
    // first; the clock runs on until the pause is confirmed.
    if (m_isTimerActive) {
        requestStop(Pause);
        return;
    }
    if (!m_isGoalDefined) {
        setSelectedTab(Pages::dashboard);
        return;
    }
    // Every start and every resume counts.
    m_statsBook.countStart(workspaceApp);
    saveStats();
    // Put up before the clock starts, because setIsTimerActive() carries this value across its
    // change of tab.
    setIsCountdownPresented(true);

    setIsTimerActive(true);
    // The signals sent while starting may have stopped the session again, so the state is checked
    // before the chime.
    if (m_isTimerActive)
        FocusSound::playOn(m_services.chime);
}

void MeboAppStateManager::startSession(const QString &goal, qint64 minutes, const QString &workspaceApp, bool playIntro)
{
    const Settling settling(this);
    setFocusGoal(goal);
    setIsGoalDefined(true);
    // An overlong length is cut to the limit here, so total, remaining and planned seconds all
    // start from the same bounded value.
    const qint64 seconds = minutesToSeconds(minutes);
    setTimerTotalSeconds(seconds);
    setTimerSecondsRemaining(seconds);
    setPlannedTotalSeconds(seconds);
    setLastTimeAdjustment(QString());
    // A running session takes the new goal and length and goes on: its steps, distraction count
    // and start count stay as they are.
    if (m_isTimerActive) {
        // The save made with the new remaining seconds still carried the old planned length.
        saveRunningSession();
        return;
    }

    m_sessionDistractions = 0;
    publishDerived();
    setCompletedSession(std::nullopt);
    const std::optional<QString> app = workspaceApp.isEmpty() ? std::nullopt : std::optional<QString>(workspaceApp);
    m_steps.create(goal, minutes, app);
    if (playIntro) {
        // With the intro the clock stays off. The app is kept until finishSessionIntro() starts
        // the timer and counts the start under it.
        m_introWorkspaceApp = app;
        setIsSessionIntroPlaying(true);
    } else {
        toggleTimer(workspaceApp);
    }
}

void MeboAppStateManager::startFocus(const QString &goal, qint64 minutes, bool playIntro)
{
    const Settling settling(this);
    // Read before startSession(), which may turn the clock on itself.
    const bool wasRunning = m_isTimerActive;
    startSession(goal, minutes, QString(), playIntro);
    // Focus started here shows the countdown unless the intro plays first.
    if (wasRunning || !playIntro)
        setIsCountdownPresented(true);
}

void MeboAppStateManager::finishSessionIntro(bool presentCountdown)
{
    const Settling settling(this);
    if (!m_isSessionIntroPlaying)
        return;
    // Cleared before the timer starts: starting can change the tab, and setSelectedTab() finishes
    // an intro that still counts as playing, which would lead back here.
    setIsSessionIntroPlaying(false);
    const std::optional<QString> app = m_introWorkspaceApp;
    m_introWorkspaceApp.reset();
    // With the clock already on, toggleTimer() would ask for a pause instead of starting.
    if (!m_isTimerActive)
        toggleTimer(app.value_or(QString()));
    if (!presentCountdown)
        setIsCountdownPresented(false);
}

// --- Commitment requests

void MeboAppStateManager::requestStop(CommitmentAction action)
{
    // A stop waits for confirmation only during a running session with commitment mode on;
    // otherwise it is carried out at once.
    if (m_isTimerActive && m_isCommitmentModeOn) {
        setCommitmentRequest(action);
        return;
    }
    performStop(action);
}

void MeboAppStateManager::confirmCommitment()
{
    if (!m_commitmentRequest)
        return;
    const CommitmentAction action = *m_commitmentRequest;
    // Clearing the request drops what it held back: the sign-out is taken out first.
    auto held = std::exchange(m_heldSignOut, nullptr);
    setCommitmentRequest(std::nullopt);
    m_heldSignOut = std::move(held);
    performStop(action);
}

void MeboAppStateManager::cancelCommitment()
{
    setCommitmentRequest(std::nullopt);
}

void MeboAppStateManager::performStop(CommitmentAction action)
{
    switch (action) {
    case Pause:
        // Opens the reason prompt and leaves the clock running; confirmPause() does the stopping.
        if (m_isTimerActive)
            setIsPauseReasonPresented(true);
        break;
    case End:
        completeSession(true);
        break;
    case Quit:
        AppQuit::allow();
        AppQuit::requestTerminate();
        break;
    case ShieldOff:
        setIsShieldActive(false);
        break;
    case SignOut:
    case SignOutEverywhere:
        // Emptied before the call, so the sign-out runs once even if it leads back here.
        if (const auto signOut = std::exchange(m_heldSignOut, nullptr))
            signOut();
        break;
    }
}

void MeboAppStateManager::requestSignOut(std::function<void()> signOut, CommitmentAction action)
{
    // An empty function or an action that is not a sign-out is ignored, so performStop() finds
    // something to run for a held request.
    if (!signOut || !isSignOut(action))
        return;
    if (m_isTimerActive && m_isCommitmentModeOn) {
        // The request is set before the function is stored. A second sign-out request made while
        // one waits replaces the held function.
        setCommitmentRequest(action);
        m_heldSignOut = std::move(signOut);
        return;
    }
    signOut();
}

// --- Adaptive time (the rule itself is in SessionRules.cpp)

void MeboAppStateManager::applyCheckIn(int progress)
{
    if (!m_isAdaptiveTimeOn)
        return;
    // The time worked stays fixed while the rest changes: a total of 1500 with 900 left is 600
    // worked, and if 600 is the new rest, the total becomes 1200.
    const qint64 elapsed = Saturating::sub(m_timerTotalSeconds, m_timerSecondsRemaining);
    const auto next = adaptedRemaining(elapsed, m_timerSecondsRemaining, m_plannedTotalSeconds, progress);
    if (!next)
        return;
    const qint64 old = m_timerSecondsRemaining;
    setTimerSecondsRemaining(*next);
    setTimerTotalSeconds(Saturating::add(elapsed, *next));
    // The save above still carried the old total; a restore would lose the worked time.
    saveRunningSession();
    // A rest of 0 puts the end date at now, and the next tick completes the session. An unchanged
    // rest leaves the earlier message standing.
    if (*next == 0)
        setLastTimeAdjustment(QStringLiteral("You said you're done, so the session ended."));
    else if (*next != old)
        setLastTimeAdjustment(
            QStringLiteral("Adjusted at your %1% check-in: %2 min left (was %3).").arg(progress).arg(*next / 60).arg(old / 60));
}

// --- Focus steps and own notes

void MeboAppStateManager::toggleMilestone(const QString &id)
{
    if (const auto uuid = parseId(id))
        m_steps.toggle(*uuid);
}

void MeboAppStateManager::removeMilestone(const QString &id)
{
    // An unreadable id is passed on as the null id, where toggleMilestone() ignores it; the list
    // is then announced and saved even if nothing matched.
    m_steps.remove(parseId(id).value_or(QUuid()));
}

void MeboAppStateManager::updateNote(const QString &id, const QString &title, const QString &body)
{
    if (const auto uuid = parseId(id))
        m_notes.update(*uuid, title, body);
}

void MeboAppStateManager::deleteNote(const QString &id)
{
    m_notes.remove(parseId(id).value_or(QUuid()));
}

// --- Accounts

void MeboAppStateManager::activateAccount(const QString &userID)
{
    // The same account again is left alone, so its data is not read over what is in memory.
    if (m_files.userID() == userID)
        return;
    // Has to come first: the loads below read this account's files, and setDisplayName() stores
    // under its scope.
    m_files.setUserID(userID);

    Preferences *prefs = m_services.prefs;
    const QString nameKey = kDisplayNameKey + AccountScope::scope(userID);
    const QVariant stored = prefs->value(nameKey);
    // A stored name counts only if it is text, even an empty one. Otherwise a default is made from
    // the signed-in user's email and name.
    if (stored.typeId() == QMetaType::QString) {
        setDisplayName(stored.toString());
    } else {
        const auto user = m_services.auth ? m_services.auth->user() : std::nullopt;
        setDisplayName(defaultDisplayName(user ? user->email : QString(), user ? user->name : std::nullopt));
    }

    m_steps.load();
    m_notes.load();
    m_statsBook.load();
    setSelectedNoteId(std::nullopt);
    // Comes last because restoring can save the statistics, which must be this account's by then.
    restoreRunningSession();
}

void MeboAppStateManager::deactivateAccount()
{
    // Runs while the account is still set, so stopping the clock removes the session file of this
    // account, which putAwayAccount() keeps.
    if (m_isTimerActive)
        resetTimer();
    emptyAccountData();
}

void MeboAppStateManager::putAwayAccount()
{
    const Settling settling(this);
    // A running session stays saved for its account, which gets it back at its next sign-in as
    // after a restart; here it stops, with the Shield, Do Not Disturb and the check-ins.
    saveRunningSession();
    m_keepsSavedSession = true;
    // The intro has to be off before the change of tab at the end, which would otherwise finish it
    // and start the timer.
    setIsSessionIntroPlaying(false);
    m_introWorkspaceApp.reset();
    setCommitmentRequest(std::nullopt);
    setIsPauseReasonPresented(false);
    setIsSessionSetupPresented(false);
    setIsCountdownPresented(false);
    setIsTimerActive(false);
    m_keepsSavedSession = false;
    // What could not be written waits to be, with the notice, until the account comes back.
    m_files.letGo();
    emptyAccountData();

    // Nothing of the session is left for the account that comes next.
    setCompletedSession(std::nullopt);
    // The clock is off by now, so setting the seconds moves no end date and saves no session.
    setFocusGoal(QString());
    setIsGoalDefined(false);
    setPlannedTotalSeconds(kDefaultSessionSeconds);
    setTimerTotalSeconds(kDefaultSessionSeconds);
    setTimerSecondsRemaining(kDefaultSessionSeconds);
    setLastTimeAdjustment(QString());
    m_sessionDistractions = 0;
    m_services.shield->setAllowedVideoIDs({});
    publishDerived();
    setSelectedTab(Pages::dashboard);
}

void MeboAppStateManager::emptyAccountData()
{
    // First the account goes, so that emptying the lists writes nothing to its files.
    m_files.setUserID(std::nullopt);
    m_files.forgetUnwritten();
    m_steps.clear();
    m_notes.clear();
    m_statsBook.replace(FocusStats());
    setSelectedNoteId(std::nullopt);
}

bool MeboAppStateManager::saveAgain(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Compares with the active account's own paths, so a path of another account is not written
    // and gives false.
    if (path == m_files.url(QStringLiteral("stats")))
        m_statsBook.save();
    else if (path == m_files.url(QStringLiteral("milestones")))
        m_steps.save();
    else if (path == m_files.url(QStringLiteral("notes")))
        m_notes.save();
    else if (path == m_files.url(QStringLiteral("session")) && m_isTimerActive)
        saveRunningSession();
    else if (path == m_files.url(QStringLiteral("session")))
        // No session runs: its file was forgotten since, as wanted.
        emit saveFinished(path, {});
    else
        return false;
    return true;
}

// --- Saved running session

void MeboAppStateManager::saveRunningSession()
{
    if (!m_isTimerActive || !m_sessionEndDate)
        return;
    SavedSession s;
    s.goal = m_focusGoal;
    // The end date is a fixed moment, so time goes on while the program is closed; the seconds
    // left are worked out again on restoring.
    s.endDate = *m_sessionEndDate;
    s.totalSeconds = m_timerTotalSeconds;
    s.plannedSeconds = m_plannedTotalSeconds;
    s.shieldOn = m_isShieldActive;
    s.distractions = m_sessionDistractions;
    m_files.save(s.toJson(), QStringLiteral("session"));
}

void MeboAppStateManager::forgetRunningSession()
{
    m_files.remove(QStringLiteral("session"));
}

void MeboAppStateManager::endRunningSessionForQuit()
{
    forgetRunningSession();
}

void MeboAppStateManager::restoreRunningSession()
{
    // A session already running is not replaced by the saved one.
    if (m_isTimerActive)
        return;
    const auto doc = m_files.read(QStringLiteral("session"));
    if (!doc)
        return;
    const auto saved = doc->isObject() ? SavedSession::fromJson(doc->object()) : std::nullopt;
    // Without a readable record this is just a placeholder; the check below sets such a file aside
    // before the value is used.
    const qint64 left = saved ? secondsUntilRoundedDown(m_clock->now(), saved->endDate) : 0;
    // No session this program starts is longer than the limit; a file that says otherwise
    // was not written by it, and its numbers would drive the clock's loops without end.
    auto withinLimit = [](qint64 s) { return s >= -maxSessionSeconds && s <= maxSessionSeconds; };
    if (!saved || !withinLimit(left) || !withinLimit(saved->totalSeconds) || !withinLimit(saved->plannedSeconds)) {
        m_files.setAside(QStringLiteral("session"));
        return;
    }
    // A session that is over or has under 5 seconds left is dropped without a celebration or an
    // entry in the habits.
    if (left < 5) {
        forgetRunningSession();
        return;
    }
    setFocusGoal(saved->goal);
    setIsGoalDefined(true);
    setPlannedTotalSeconds(saved->plannedSeconds);
    // The total is kept at or above the time left, so the time worked cannot come out negative: a
    // saved 1500 with 1600 left becomes 1600.
    setTimerTotalSeconds(std::max(saved->totalSeconds, left));
    m_sessionDistractions = saved->distractions;
    publishDerived();
    // Shield and remaining seconds are set before the clock goes on, because setIsTimerActive()
    // starts the Shield from the one and computes the end date from the other. No start is
    // counted, as this is the same session going on.
    setIsShieldActive(saved->shieldOn);
    setCompletedSession(std::nullopt);
    setTimerSecondsRemaining(left);
    setIsTimerActive(true);
}

// --- Statistics

void MeboAppStateManager::recordDistractions(qint64 count)
{
    // Zero and negative counts are ignored, so the counters cannot fall.
    if (count <= 0)
        return;
    m_statsBook.addDistractions(count);
    m_sessionDistractions = Saturating::add(m_sessionDistractions, count);
    publishDerived();
    saveRunningSession();
    saveStats();
}

// --- Momentum score

MeboAppStateManager::Derived MeboAppStateManager::currentDerived() const
{
    // The figures are looked up by today's date, so after midnight the next call sees the new
    // day's values and publishDerived() announces the change.
    Derived now;
    now.sessionDistractions = m_sessionDistractions;
    now.focusToday = totalFocusSecondsToday();
    now.sessionsToday = sessionsStartedToday();
    now.focusWeek = focusSecondsThisWeek();
    now.distractionWeek = distractionAttemptsByDay();
    now.mostUsedApp = mostUsedApp();
    now.readiness = computedReadinessScore();
    return now;
}

void MeboAppStateManager::publishDerived()
{
    const Derived now = currentDerived();
    // The new figures are stored before the signals go out, so a listener that leads back here
    // compares with them and does not announce the same change again.
    const Derived before = std::exchange(m_published, now);
    if (now.sessionDistractions != before.sessionDistractions)
        emit sessionDistractionsChanged();
    if (now.focusToday != before.focusToday || now.sessionsToday != before.sessionsToday)
        emit todayFiguresChanged();
    if (now.focusWeek != before.focusWeek)
        emit focusWeekChanged();
    if (now.distractionWeek != before.distractionWeek)
        emit distractionWeekChanged();
    if (now.mostUsedApp != before.mostUsedApp)
        emit mostUsedAppChanged();
    if (now.readiness != before.readiness)
        emit readinessChanged();
}

QVariant MeboAppStateManager::readinessScoreForViews() const
{
    const auto s = computedReadinessScore();
    // No score gives an empty QVariant, which views can tell from a score of 0.
    return s ? QVariant(*s) : QVariant();
}
