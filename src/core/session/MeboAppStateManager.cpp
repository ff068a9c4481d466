#include "MeboAppStateManager.h"

#include "calendar/AppleCalendarBridge.h"

#include "account/AccountScope.h"
#include "account/AuthManager.h"
#include "ai/AITaskFormatter.h"
#include "coursework/CanvasAPIManager.h"
#include "foundation/DataFolder.h"
#include "foundation/Graphemes.h"
#include "foundation/JsonFile.h"
#include "foundation/Preferences.h"
#include "habits/HabitMath.h"
#include "habits/HabitStore.h"
#include "session/AppQuit.h"
#include "session/FocusSound.h"
#include "shield/AppBlockingManager.h"
#include "shield/CheckInWindowManager.h"
#include "shield/FocusModeManager.h"
#include "shield/VideoCheckManager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
MeboAppStateManager *g_shared = nullptr;

const QString kAdaptiveTimeKey = QStringLiteral("focus.adaptiveTime");
const QString kCommitmentModeKey = QStringLiteral("focus.commitmentMode");
const QString kDisplayNameKey = QStringLiteral("profile.displayName");

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// Session lengths come from sliders and the assistant; a length past what an end date can
// hold saturates instead of wrapping.
qint64 minutesToSeconds(qint64 minutes)
{
    constexpr qint64 bound = MeboAppStateManager::maxSessionSeconds;
    if (minutes > bound / 60)
        return bound;
    if (minutes < -bound / 60)
        return -bound;
    return minutes * 60;
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? kMax : kMin;
    return r;
}

qint64 saturatingSub(qint64 a, qint64 b)
{
    qint64 r;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? kMax : kMin;
    return r;
}

// Whole seconds, rounded up, from now to a moment.
qint64 secondsUntilRoundedUp(const QDateTime &now, const QDateTime &end)
{
    const qint64 ms = now.msecsTo(end);
    return ms > 0 ? (ms + 999) / 1000 : -((-ms) / 1000);
}

qint64 secondsUntilRoundedDown(const QDateTime &now, const QDateTime &end)
{
    const qint64 ms = now.msecsTo(end);
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

std::optional<QUuid> parseId(const QString &text)
{
    const QUuid id = QUuid::fromString(text);
    if (id.isNull())
        return std::nullopt;
    return id;
}

QString trimmedEnds(const QString &s)
{
    return s.trimmed();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Records and construction

QString MeboAppStateManager::pauseReasonText(PauseReason reason)
{
    switch (reason) {
    case NeedBreak:
        return QStringLiteral("Need a break");
    case Interrupted:
        return QStringLiteral("Interrupted");
    case LostFocus:
        return QStringLiteral("Lost focus");
    case Finished:
        return QStringLiteral("Finished early");
    case Other:
        return QStringLiteral("Other");
    }
    return {};
}

std::optional<MeboAppStateManager::PauseReason> MeboAppStateManager::pauseReasonFromText(const QString &text)
{
    for (PauseReason r : allPauseReasons()) {
        if (pauseReasonText(r) == text)
            return r;
    }
    return std::nullopt;
}

QList<MeboAppStateManager::PauseReason> MeboAppStateManager::allPauseReasons()
{
    return {NeedBreak, Interrupted, LostFocus, Finished, Other};
}

namespace {
// One element that does not decode empties the whole list.
template <class T>
std::optional<QList<T>> decodeStrictList(const QJsonDocument &doc)
{
    if (!doc.isArray())
        return std::nullopt;
    QList<T> out;
    for (const QJsonValue &v : doc.array()) {
        const auto element = T::fromJson(v);
        if (!element)
            return std::nullopt;
        out.append(*element);
    }
    return out;
}
} // namespace

MeboAppStateManager::MeboAppStateManager(Clock *clock, QObject *parent)
    : QObject(parent), m_clock(clock)
{
    Preferences *prefs = Preferences::standard();
    m_isAdaptiveTimeOn = prefs->boolValue(kAdaptiveTimeKey, false);
    const QVariant commitment = prefs->value(kCommitmentModeKey);
    m_isCommitmentModeOn = commitment.typeId() == QMetaType::Bool ? commitment.toBool() : true;

    setupTimer();

    QPointer<MeboAppStateManager> self(this);
    AppBlockingManager::shared()->onBlock = [self](int count) {
        if (self)
            self->recordDistractions(count);
    };
    AppBlockingManager::shared()->onYouTubeBlocked = [](const QString &url) {
        VideoCheckManager::shared()->present(url);
    };

    connect(HabitStore::shared(), &HabitStore::habitsChanged, this, [this] {
        m_habitPart.reset();
        publishDerived();
    });
    connectCalendar();
    m_published = currentDerived();
}

MeboAppStateManager::~MeboAppStateManager()
{
    if (g_shared == this)
        g_shared = nullptr;
}

MeboAppStateManager *MeboAppStateManager::shared()
{
    if (!g_shared)
        g_shared = new MeboAppStateManager();
    return g_shared;
}

void MeboAppStateManager::setShared(MeboAppStateManager *instance)
{
    g_shared = instance;
}

// ---------------------------------------------------------------------------------------------
// Plain properties

void MeboAppStateManager::setIsCountdownPresented(bool on)
{
    if (on == m_isCountdownPresented)
        return;
    m_isCountdownPresented = on;
    emit isCountdownPresentedChanged();
}

void MeboAppStateManager::setIsSessionIntroPlaying(bool on)
{
    if (on == m_isSessionIntroPlaying)
        return;
    m_isSessionIntroPlaying = on;
    emit isSessionIntroPlayingChanged();
}

void MeboAppStateManager::setFocusGoal(const QString &goal)
{
    if (goal == m_focusGoal)
        return;
    m_focusGoal = goal;
    emit focusGoalChanged();
}

void MeboAppStateManager::setIsGoalDefined(bool on)
{
    if (on == m_isGoalDefined)
        return;
    m_isGoalDefined = on;
    emit isGoalDefinedChanged();
}

void MeboAppStateManager::setTimerTotalSeconds(qint64 s)
{
    if (s == m_timerTotalSeconds)
        return;
    m_timerTotalSeconds = s;
    emit timerTotalSecondsChanged();
}

void MeboAppStateManager::setPlannedTotalSeconds(qint64 s)
{
    if (s == m_plannedTotalSeconds)
        return;
    m_plannedTotalSeconds = s;
    emit plannedTotalSecondsChanged();
}

void MeboAppStateManager::setLastTimeAdjustment(const QString &text)
{
    if (text == m_lastTimeAdjustment && text.isNull() == m_lastTimeAdjustment.isNull())
        return;
    m_lastTimeAdjustment = text;
    emit lastTimeAdjustmentChanged();
}

void MeboAppStateManager::setCompletedSession(const std::optional<CompletedSession> &record)
{
    if (record == m_completedSession)
        return;
    m_completedSession = record;
    emit completedSessionChanged();
}

QVariant MeboAppStateManager::completedSessionForViews() const
{
    return m_completedSession ? QVariant(m_completedSession->toVariantMap()) : QVariant();
}

void MeboAppStateManager::setIsPauseReasonPresented(bool on)
{
    if (on == m_isPauseReasonPresented)
        return;
    m_isPauseReasonPresented = on;
    emit isPauseReasonPresentedChanged();
}

void MeboAppStateManager::setIsSessionSetupPresented(bool on)
{
    if (on == m_isSessionSetupPresented)
        return;
    m_isSessionSetupPresented = on;
    emit isSessionSetupPresentedChanged();
}

void MeboAppStateManager::setIsAdaptiveTimeOn(bool on)
{
    const bool changed = on != m_isAdaptiveTimeOn;
    m_isAdaptiveTimeOn = on;
    // Shared by every account of the user, so no account suffix.
    Preferences::standard()->setValue(kAdaptiveTimeKey, on);
    if (changed)
        emit isAdaptiveTimeOnChanged();
}

void MeboAppStateManager::setIsCommitmentModeOn(bool on)
{
    const bool changed = on != m_isCommitmentModeOn;
    m_isCommitmentModeOn = on;
    Preferences::standard()->setValue(kCommitmentModeKey, on);
    if (changed)
        emit isCommitmentModeOnChanged();
}

void MeboAppStateManager::setCommitmentRequest(std::optional<CommitmentAction> request)
{
    if (request == m_commitmentRequest)
        return;
    m_commitmentRequest = request;
    emit commitmentRequestChanged();
}

QVariant MeboAppStateManager::commitmentRequestForViews() const
{
    return m_commitmentRequest ? QVariant(int(*m_commitmentRequest)) : QVariant();
}

void MeboAppStateManager::setStats(const FocusStats &stats)
{
    m_stats = stats;
    m_statsUnpublished = false;
    emit statsChanged();
    publishDerived();
}

void MeboAppStateManager::setMilestones(const QList<MeboMilestone> &list)
{
    m_milestones = list;
    emit milestonesChanged();
    publishDerived();
}

QVariantList MeboAppStateManager::milestonesForViews() const
{
    QVariantList out;
    for (const MeboMilestone &m : m_milestones)
        out.append(m.toVariantMap());
    return out;
}

void MeboAppStateManager::setIsCreatingMilestones(bool on)
{
    if (on == m_isCreatingMilestones)
        return;
    m_isCreatingMilestones = on;
    emit isCreatingMilestonesChanged();
}

void MeboAppStateManager::setMilestonesNote(const QString &note)
{
    if (note == m_milestonesNote && note.isNull() == m_milestonesNote.isNull())
        return;
    m_milestonesNote = note;
    emit milestonesNoteChanged();
}

void MeboAppStateManager::setNotes(const QList<MeboProjectNote> &list)
{
    m_notes = list;
    emit notesChanged();
}

QVariantList MeboAppStateManager::notesForViews() const
{
    QVariantList out;
    for (const MeboProjectNote &n : m_notes)
        out.append(n.toVariantMap());
    return out;
}

void MeboAppStateManager::setSelectedNoteId(const std::optional<QUuid> &id)
{
    if (id == m_selectedNoteId)
        return;
    m_selectedNoteId = id;
    emit selectedNoteIdChanged();
}

QString MeboAppStateManager::selectedNoteIdText() const
{
    return m_selectedNoteId ? SessionJson::uuidText(*m_selectedNoteId) : QString();
}

void MeboAppStateManager::setSelectedNoteIdText(const QString &id)
{
    setSelectedNoteId(parseId(id));
}

void MeboAppStateManager::setDisplayName(const QString &name)
{
    if (name == m_displayName)
        return;
    m_displayName = name;
    // Keyed by the filtered identifier, the same key the account's erasure and export use.
    if (m_accountUserID)
        Preferences::standard()->setValue(kDisplayNameKey + AccountScope::scope(*m_accountUserID), name);
    emit displayNameChanged();
}

// ---------------------------------------------------------------------------------------------
// Observed properties

void MeboAppStateManager::setSelectedTab(const QString &tab)
{
    if (tab != m_selectedTab) {
        m_selectedTab = tab;
        emit selectedTabChanged();
    }
    // While a session runs the dashboard and the new-session page give way to the focus page.
    if (m_isTimerActive && (tab == QLatin1String("dashboard") || tab == QLatin1String("new")))
        setSelectedTab(QStringLiteral("focus"));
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
        m_sessionEndDate = endDateAfter(m_timerSecondsRemaining);
        saveRunningSession();
    }
}

void MeboAppStateManager::setIsTimerActive(bool on)
{
    if (on == m_isTimerActive)
        return;
    m_isTimerActive = on;
    emit isTimerActiveChanged();

    if (on)
        m_sessionEndDate = endDateAfter(m_timerSecondsRemaining);
    else
        m_sessionEndDate.reset();
    updateSessionIntegrations();
    if (!on) {
        forgetRunningSession();
        return;
    }
    saveRunningSession();
    if (m_selectedTab == QLatin1String("dashboard") || m_selectedTab == QLatin1String("new")) {
        const bool countdown = m_isCountdownPresented;
        setSelectedTab(QStringLiteral("focus"));
        setIsCountdownPresented(countdown);
    }
}

QDateTime MeboAppStateManager::endDateAfter(qint64 seconds) const
{
    return m_clock->now().addSecs(std::clamp(seconds, -maxSessionSeconds, maxSessionSeconds));
}

void MeboAppStateManager::updateSessionIntegrations()
{
    CheckInWindowManager *checkIns = CheckInWindowManager::shared();
    AppBlockingManager *shield = AppBlockingManager::shared();
    FocusModeManager *focus = FocusModeManager::shared();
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

    // Do Not Disturb goes on when the fresh check answers that its shortcuts are in place,
    // never on what an earlier check found; a session that stopped meanwhile leaves it off.
    QPointer<FocusModeManager> guard(focus);
    QPointer<MeboAppStateManager> self(this);
    focus->refreshSetupState([guard, self] {
        if (guard && self && self->m_isTimerActive && guard->setupState() == FocusModeManager::Ready)
            guard->activate();
    });
}

// ---------------------------------------------------------------------------------------------
// The clock

void MeboAppStateManager::setupTimer()
{
    m_timer.setInterval(1000);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MeboAppStateManager::tick);
    m_timer.start();
}

QList<qint64> MeboAppStateManager::checkInMarks(qint64 total, qint64 after, qint64 upTo)
{
    QList<qint64> marks;
    if (total < 2 || upTo <= after)
        return marks;
    if (total <= 1800) {
        const qint64 mark = total / 2;
        if (mark > after && mark <= upTo)
            marks.append(mark);
        return marks;
    }
    qint64 k = after < 0 ? 1 : after / 1800 + 1;
    for (; k <= total / 1800; ++k) {
        const qint64 mark = k * 1800;
        if (mark >= total || mark > upTo)
            break;
        marks.append(mark);
    }
    return marks;
}

void MeboAppStateManager::tick()
{
    if (!m_isTimerActive || !m_sessionEndDate)
        return;
    const QDateTime now = m_clock->now();
    const qint64 previous = m_timerSecondsRemaining;
    const qint64 left = secondsUntilRoundedUp(now, *m_sessionEndDate);
    const qint64 remaining = std::max<qint64>(left, 0);
    if (remaining < previous) {
        m_isApplyingTick = true;
        setTimerSecondsRemaining(remaining);
        m_isApplyingTick = false;

        const QString today = todayKey();
        m_stats.focusSecondsByDay[today] =
            saturatingAdd(m_stats.focusSecondsByDay.value(today, 0), previous - remaining);
        // Only today's figures change each second; the whole table is announced when saved.
        m_statsUnpublished = true;
        publishDerived();
        if (!m_lastStatsSave.isValid() || m_lastStatsSave.msecsTo(now) >= 30000)
            saveStats();

        // A tick after sleep examines every second it jumped over, so no mark is skipped.
        const qint64 total = m_timerTotalSeconds;
        const auto marks = checkInMarks(total, saturatingSub(total, previous), saturatingSub(total, remaining));
        for (qint64 mark : marks) {
            Q_UNUSED(mark)
            if (CheckInWindowManager::shared()->isSessionActive())
                CheckInWindowManager::shared()->present();
        }
    }
    if (left < 1)
        completeSession(false);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void MeboAppStateManager::completeSession(bool endedEarly)
{
    if (!m_isTimerActive && !m_isGoalDefined)
        return;
    const qint64 minutes = saturatingSub(m_timerTotalSeconds, m_timerSecondsRemaining) / 60;
    setIsTimerActive(false);
    setIsGoalDefined(false);
    // The pause prompt must not come back over the celebration.
    setIsPauseReasonPresented(false);
    AppBlockingManager::shared()->setAllowedVideoIDs({});
    HabitStore::shared()->recordFocusSession(int(std::clamp<qint64>(minutes, 0, std::numeric_limits<int>::max())));

    CompletedSession record;
    record.goal = m_focusGoal;
    record.minutes = minutes;
    record.stepsDone = std::count_if(m_milestones.begin(), m_milestones.end(), [](const MeboMilestone &m) { return m.isDone; });
    record.stepsTotal = m_milestones.size();
    record.distractionsBlocked = m_sessionDistractions;
    record.endedEarly = endedEarly;
    setCompletedSession(record);
}

void MeboAppStateManager::dismissCelebration()
{
    setCompletedSession(std::nullopt);
    resetTimer();
    setIsCountdownPresented(false);
}

void MeboAppStateManager::resetTimer()
{
    setIsTimerActive(false);
    setIsPauseReasonPresented(false);
    AppBlockingManager::shared()->setAllowedVideoIDs({});
    setTimerTotalSeconds(m_plannedTotalSeconds);
    setTimerSecondsRemaining(m_plannedTotalSeconds);
    setLastTimeAdjustment(QString());
}

void MeboAppStateManager::confirmPause(PauseReason reason, const QString &note)
{
    confirmPause(reason, note.isNull() ? std::nullopt : std::optional<QString>(note));
}

void MeboAppStateManager::confirmPause(PauseReason reason, const std::optional<QString> &note)
{
    if (reason == Other && !otherPauseReasonProblem(note.value_or(QString())).isNull())
        return;
    setIsPauseReasonPresented(false);

    FocusStats stats = m_stats;
    FocusStats::Table reasons = stats.pauseReasons.value_or(FocusStats::Table());
    const QString text = pauseReasonText(reason);
    reasons[text] = saturatingAdd(reasons.value(text, 0), 1);
    stats.pauseReasons = reasons;
    if (reason == Other && note) {
        QStringList notes = stats.otherPauseNotes.value_or(QStringList());
        notes.append(Graphemes::left(trimmedEnds(*note), 200));
        if (notes.size() > 50)
            notes = notes.mid(notes.size() - 50);
        stats.otherPauseNotes = notes;
    }
    setStats(stats);

    if (reason == Finished)
        completeSession(true);
    else
        setIsTimerActive(false);
    saveStats();
}

void MeboAppStateManager::toggleTimer(const QString &workspaceApp)
{
    if (m_isTimerActive) {
        requestStop(Pause);
        return;
    }
    if (!m_isGoalDefined) {
        setSelectedTab(QStringLiteral("dashboard"));
        return;
    }
    // Every start and every resume counts.
    const QString today = todayKey();
    m_stats.sessionsByDay[today] = saturatingAdd(m_stats.sessionsByDay.value(today, 0), 1);
    if (!workspaceApp.isEmpty())
        m_stats.appUsageCounts[workspaceApp] = saturatingAdd(m_stats.appUsageCounts.value(workspaceApp, 0), 1);
    m_statsUnpublished = true;
    saveStats();
    setIsCountdownPresented(true);

    setIsTimerActive(true);
    if (m_isTimerActive)
        FocusSound::playOn();
}

void MeboAppStateManager::startSession(const QString &goal, qint64 minutes, const QString &workspaceApp, bool playIntro)
{
    setFocusGoal(goal);
    setIsGoalDefined(true);
    const qint64 seconds = minutesToSeconds(minutes);
    setTimerTotalSeconds(seconds);
    setTimerSecondsRemaining(seconds);
    setPlannedTotalSeconds(seconds);
    setLastTimeAdjustment(QString());
    if (m_isTimerActive) {
        // The save made with the new remaining seconds still carried the old planned length.
        saveRunningSession();
        return;
    }

    m_sessionDistractions = 0;
    publishDerived();
    setCompletedSession(std::nullopt);
    const std::optional<QString> app = workspaceApp.isEmpty() ? std::nullopt : std::optional<QString>(workspaceApp);
    createMilestones(goal, minutes, app);
    if (playIntro) {
        m_introWorkspaceApp = app;
        setIsSessionIntroPlaying(true);
    } else {
        toggleTimer(workspaceApp);
    }
}

void MeboAppStateManager::startFocus(const QString &goal, qint64 minutes, bool playIntro)
{
    setFocusGoal(goal);
    setIsGoalDefined(true);
    const qint64 seconds = minutesToSeconds(minutes);
    setTimerTotalSeconds(seconds);
    setTimerSecondsRemaining(seconds);
    setPlannedTotalSeconds(seconds);
    setLastTimeAdjustment(QString());
    if (m_isTimerActive) {
        saveRunningSession();
        setIsCountdownPresented(true);
        return;
    }

    m_sessionDistractions = 0;
    publishDerived();
    setCompletedSession(std::nullopt);
    createMilestones(goal, minutes, std::nullopt);
    if (playIntro) {
        m_introWorkspaceApp.reset();
        setIsSessionIntroPlaying(true);
    } else {
        toggleTimer();
        setIsCountdownPresented(true);
    }
}

void MeboAppStateManager::finishSessionIntro(bool presentCountdown)
{
    if (!m_isSessionIntroPlaying)
        return;
    setIsSessionIntroPlaying(false);
    const std::optional<QString> app = m_introWorkspaceApp;
    m_introWorkspaceApp.reset();
    if (!m_isTimerActive)
        toggleTimer(app.value_or(QString()));
    if (!presentCountdown)
        setIsCountdownPresented(false);
}

// ---------------------------------------------------------------------------------------------
// Commitment requests

void MeboAppStateManager::requestStop(CommitmentAction action)
{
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
    setCommitmentRequest(std::nullopt);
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
    }
}

// ---------------------------------------------------------------------------------------------
// Adaptive time

std::optional<qint64> MeboAppStateManager::adaptedRemaining(qint64 elapsed, qint64, qint64 planned, qint64 progress)
{
    if (elapsed <= 0)
        return std::nullopt;
    if (progress >= 100)
        return 0;
    if (progress <= 0)
        return std::nullopt;
    const qint64 twice = planned > kMax / 2 ? kMax : (planned < kMin / 2 ? kMin : planned * 2);
    const qint64 cap = std::min<qint64>(twice, 10800);
    const double room = double(cap) - double(elapsed);
    const double needed = double(100 - progress) * double(elapsed) / double(progress);
    const double seconds = std::max(std::min(room, needed), 300.0);
    return qint64(std::round(seconds / 60.0)) * 60;
}

QVariant MeboAppStateManager::adaptedRemainingForViews(qint64 elapsed, qint64 remaining, qint64 planned, int progress)
{
    const auto r = adaptedRemaining(elapsed, remaining, planned, progress);
    return r ? QVariant(*r) : QVariant();
}

void MeboAppStateManager::applyCheckIn(int progress)
{
    if (!m_isAdaptiveTimeOn)
        return;
    const qint64 elapsed = saturatingSub(m_timerTotalSeconds, m_timerSecondsRemaining);
    const auto next = adaptedRemaining(elapsed, m_timerSecondsRemaining, m_plannedTotalSeconds, progress);
    if (!next)
        return;
    const qint64 old = m_timerSecondsRemaining;
    setTimerSecondsRemaining(*next);
    setTimerTotalSeconds(saturatingAdd(elapsed, *next));
    // The save above still carried the old total; a restore would lose the worked time.
    saveRunningSession();
    if (*next == 0)
        setLastTimeAdjustment(QStringLiteral("You said you're done, so the session ended."));
    else if (*next != old)
        setLastTimeAdjustment(QStringLiteral("Adjusted at your %1% check-in: %2 min left (was %3).")
                                  .arg(progress)
                                  .arg(*next / 60)
                                  .arg(old / 60));
}

// ---------------------------------------------------------------------------------------------
// Focus steps

QStringList MeboAppStateManager::plannedMilestones(const QString &goal, qint64 minutes)
{
    QString shortGoal = goal;
    if (Graphemes::count(goal) > 40) {
        QString cut = Graphemes::left(goal, 38);
        // Trim white space but keep line breaks.
        auto isBlank = [](QChar c) { return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QChar(0x2028) && c != QChar(0x2029) && c != QChar(0x0B) && c != QChar(0x0C) && c != QChar(0x85); };
        int start = 0;
        int end = cut.size();
        while (start < end && isBlank(cut.at(start)))
            ++start;
        while (end > start && isBlank(cut.at(end - 1)))
            --end;
        shortGoal = cut.mid(start, end - start) + QChar(0x2026);
    }
    const qint64 block = minutes < 20 ? 2 : minutes / 10;
    const QString plan = QStringLiteral("Plan (first %1 min): decide what done looks like").arg(block);
    const QString work = QStringLiteral("Work on ") + shortGoal;
    const QString wrap = QStringLiteral("Wrap up (last %1 min): check your work, note next steps").arg(block);
    if (minutes < 50)
        return {plan, work, wrap};
    return {plan, work,
            QStringLiteral("Halfway (%1 min): check progress, adjust the plan").arg(minutes / 2),
            QStringLiteral("Keep going on ") + shortGoal, wrap};
}

void MeboAppStateManager::cancelMilestonesRequest()
{
    if (m_milestonesHandle)
        m_milestonesHandle->cancel();
    m_milestonesHandle.reset();
    m_milestonesRequest = 0;
}

void MeboAppStateManager::createMilestones(const QString &goal, qint64 minutes, const std::optional<QString> &workspaceApp)
{
    static quint64 generation = 0;
    cancelMilestonesRequest();
    setMilestones({});
    setIsCreatingMilestones(true);
    AITaskFormatter::Context context;
    context.upcomingAssignments = CanvasAPIManager::shared()->assignments();
    context.sessionMinutes = minutes;
    context.workspaceApp = workspaceApp;
    setMilestonesNote(QString());

    const quint64 request = ++generation;
    m_milestonesRequest = request;
    QPointer<MeboAppStateManager> self(this);
    AITaskFormatter *ai = AITaskFormatter::shared();
    m_milestonesHandle = ai->milestones(goal, context, [self, request, goal, minutes](const AITaskFormatter::MilestonesResult &result) {
        if (!self)
            return;
        QStringList texts;
        QString note;
        if (const auto *steps = std::get_if<QStringList>(&result)) {
            texts = *steps;
            if (const auto p = AITaskFormatter::shared()->provider())
                note = QStringLiteral("Written by ") + AITaskFormatter::providerName(*p) + QStringLiteral(" for your goal.");
        } else {
            const auto &error = std::get<AITaskFormatter::FormatterError>(result);
            texts = plannedMilestones(goal, minutes);
            if (error.kind != AITaskFormatter::FormatterError::Disabled) {
                if (const auto d = error.errorDescription())
                    note = QStringLiteral("Planned by time. ") + *d;
            }
        }
        // A newer request (or an account change) has taken over.
        if (self->m_milestonesRequest != request)
            return;
        self->setMilestonesNote(note);
        QList<MeboMilestone> steps;
        for (const QString &t : texts) {
            MeboMilestone m;
            m.text = t;
            steps.append(m);
        }
        self->setMilestones(steps + self->m_milestones);
        self->setIsCreatingMilestones(false);
        self->m_milestonesRequest = 0;
        self->m_milestonesHandle.reset();
        QJsonArray a;
        for (const MeboMilestone &m : self->m_milestones)
            a.append(m.toJson());
        self->save(a, QStringLiteral("milestones"));
    });
}

namespace {
QJsonArray milestonesJson(const QList<MeboMilestone> &list)
{
    QJsonArray a;
    for (const MeboMilestone &m : list)
        a.append(m.toJson());
    return a;
}

QJsonArray notesJson(const QList<MeboProjectNote> &list)
{
    QJsonArray a;
    for (const MeboProjectNote &n : list)
        a.append(n.toJson());
    return a;
}
} // namespace

void MeboAppStateManager::toggleMilestone(const QString &id)
{
    if (const auto uuid = parseId(id))
        toggleMilestone(*uuid);
}

void MeboAppStateManager::toggleMilestone(const QUuid &id)
{
    for (int i = 0; i < m_milestones.size(); ++i) {
        if (m_milestones[i].id != id)
            continue;
        QList<MeboMilestone> list = m_milestones;
        list[i].isDone = !list[i].isDone;
        setMilestones(list);
        save(milestonesJson(m_milestones), QStringLiteral("milestones"));
        return;
    }
}

void MeboAppStateManager::addMilestone(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    MeboMilestone m;
    m.text = trimmed;
    setMilestones(m_milestones + QList<MeboMilestone>{m});
    save(milestonesJson(m_milestones), QStringLiteral("milestones"));
}

void MeboAppStateManager::removeMilestone(const QString &id)
{
    const auto uuid = parseId(id);
    removeMilestone(uuid.value_or(QUuid()));
}

void MeboAppStateManager::removeMilestone(const QUuid &id)
{
    QList<MeboMilestone> list = m_milestones;
    list.removeIf([&](const MeboMilestone &m) { return m.id == id; });
    setMilestones(list);
    save(milestonesJson(m_milestones), QStringLiteral("milestones"));
}

// ---------------------------------------------------------------------------------------------
// Own notes

void MeboAppStateManager::addNote()
{
    MeboProjectNote note;
    note.updatedAt = m_clock->now();
    setNotes(QList<MeboProjectNote>{note} + m_notes);
    setSelectedNoteId(note.id);
    save(notesJson(m_notes), QStringLiteral("notes"));
}

void MeboAppStateManager::updateNote(const QString &id, const QString &title, const QString &body)
{
    if (const auto uuid = parseId(id))
        updateNote(*uuid, title, body);
}

void MeboAppStateManager::updateNote(const QUuid &id, const QString &title, const QString &body)
{
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        if (m_notes.at(i).id == id) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    const MeboProjectNote &current = m_notes.at(index);
    if (current.title == title && current.body == body)
        return;
    MeboProjectNote changed = current;
    changed.title = title;
    changed.body = body;
    changed.updatedAt = m_clock->now();
    QList<MeboProjectNote> list = m_notes;
    list.removeAt(index);
    list.prepend(changed);
    setNotes(list);
    save(notesJson(m_notes), QStringLiteral("notes"));
}

void MeboAppStateManager::deleteNote(const QString &id)
{
    deleteNote(parseId(id).value_or(QUuid()));
}

void MeboAppStateManager::deleteNote(const QUuid &id)
{
    QList<MeboProjectNote> list = m_notes;
    list.removeIf([&](const MeboProjectNote &n) { return n.id == id; });
    setNotes(list);
    if (m_selectedNoteId == id)
        setSelectedNoteId(std::nullopt);
    save(notesJson(m_notes), QStringLiteral("notes"));
}

// ---------------------------------------------------------------------------------------------
// Account files

QString MeboAppStateManager::accountFileURL(const QString &kind) const
{
    if (!m_accountUserID)
        return {};
    return DataFolder::file(kind + AccountScope::scope(*m_accountUserID) + QStringLiteral(".json"));
}

bool MeboAppStateManager::save(const QJsonValue &value, const QString &kind)
{
    const QString path = accountFileURL(kind);
    if (path.isEmpty())
        return false;
    const QByteArray bytes = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    QString error;
    if (!JsonFile::writeAtomically(path, bytes, &error)) {
        qWarning("MeboAppStateManager: couldn't save %s: %s", qPrintable(kind), qPrintable(error));
        return false;
    }
    return true;
}

std::optional<QJsonDocument> MeboAppStateManager::readAccountFile(const QString &kind) const
{
    const QString path = accountFileURL(kind);
    if (path.isEmpty())
        return std::nullopt;
    const auto r = JsonFile::read(path);
    if (r.status == JsonFile::ReadStatus::Missing)
        return std::nullopt;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.bytes, &err);
    if (r.status != JsonFile::ReadStatus::Ok || err.error != QJsonParseError::NoError) {
        setAsideAccountFile(kind);
        return std::nullopt;
    }
    return doc;
}

void MeboAppStateManager::setAsideAccountFile(const QString &kind) const
{
    // Kept whole beside its place, so the next save of its kind cannot destroy what was there.
    const QString aside = JsonFile::setAsideUnreadable(accountFileURL(kind));
    if (!aside.isEmpty())
        qWarning("MeboAppStateManager: %s could not be read; set aside as %s", qPrintable(kind), qPrintable(aside));
}

void MeboAppStateManager::activateAccount(const QString &userID)
{
    if (m_accountUserID && *m_accountUserID == userID)
        return;
    m_accountUserID = userID;

    Preferences *prefs = Preferences::standard();
    const QString nameKey = kDisplayNameKey + AccountScope::scope(userID);
    const QVariant stored = prefs->value(nameKey);
    if (stored.typeId() == QMetaType::QString) {
        setDisplayName(stored.toString());
    } else {
        const auto user = AuthManager::shared()->user();
        setDisplayName(defaultDisplayName(user ? user->email : QString(), user ? user->name : std::nullopt));
    }

    cancelMilestonesRequest();
    setIsCreatingMilestones(false);

    QList<MeboMilestone> milestones;
    if (const auto doc = readAccountFile(QStringLiteral("milestones"))) {
        if (const auto list = decodeStrictList<MeboMilestone>(*doc))
            milestones = *list;
        else
            setAsideAccountFile(QStringLiteral("milestones"));
    }
    setMilestones(milestones);

    QList<MeboProjectNote> notes;
    if (const auto doc = readAccountFile(QStringLiteral("notes"))) {
        if (const auto list = decodeStrictList<MeboProjectNote>(*doc))
            notes = *list;
        else
            setAsideAccountFile(QStringLiteral("notes"));
    }
    setNotes(notes);

    FocusStats stats;
    if (const auto doc = readAccountFile(QStringLiteral("stats"))) {
        const auto s = doc->isObject() ? FocusStats::fromJson(doc->object()) : std::nullopt;
        if (s)
            stats = *s;
        else
            setAsideAccountFile(QStringLiteral("stats"));
    }
    setStats(stats);

    setSelectedNoteId(std::nullopt);
    restoreRunningSession();
}

void MeboAppStateManager::deactivateAccount()
{
    if (m_isTimerActive)
        resetTimer();
    cancelMilestonesRequest();
    m_accountUserID.reset();
    setMilestones({});
    setNotes({});
    setStats(FocusStats());
    setSelectedNoteId(std::nullopt);
}

QString MeboAppStateManager::defaultDisplayName(const QString &email, const std::optional<QString> &providerName)
{
    if (providerName) {
        const QStringList pieces = providerName->split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!pieces.isEmpty()) {
            return Graphemes::left(pieces.first(), 40);
        }
    }
    const QStringList atPieces = email.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    const QString local = atPieces.isEmpty() ? QString() : atPieces.first();
    static const QRegularExpression separators(QStringLiteral("[._\\-+]"));
    const QStringList parts = local.split(separators, Qt::SkipEmptyParts);
    const QString part = parts.isEmpty() ? QString() : parts.first();
    QString letters;
    for (const char32_t c : part.toUcs4()) {
        if (QChar::isLetter(c))
            letters.append(QString::fromUcs4(&c, 1));
    }
    if (letters.isEmpty())
        return QString(QStringLiteral(""));
    const QString first = Graphemes::left(letters, 1);
    return first.toUpper() + letters.mid(first.size()).toLower();
}

// ---------------------------------------------------------------------------------------------
// Saved running session

void MeboAppStateManager::saveRunningSession()
{
    if (!m_isTimerActive || !m_sessionEndDate)
        return;
    SavedSession s;
    s.goal = m_focusGoal;
    s.endDate = *m_sessionEndDate;
    s.totalSeconds = m_timerTotalSeconds;
    s.plannedSeconds = m_plannedTotalSeconds;
    s.shieldOn = m_isShieldActive;
    s.distractions = m_sessionDistractions;
    save(s.toJson(), QStringLiteral("session"));
}

void MeboAppStateManager::forgetRunningSession()
{
    const QString path = accountFileURL(QStringLiteral("session"));
    if (!path.isEmpty())
        QFile::remove(path);
}

void MeboAppStateManager::endRunningSessionForQuit()
{
    forgetRunningSession();
}

void MeboAppStateManager::restoreRunningSession()
{
    if (m_isTimerActive)
        return;
    const auto doc = readAccountFile(QStringLiteral("session"));
    if (!doc)
        return;
    const auto saved = doc->isObject() ? SavedSession::fromJson(doc->object()) : std::nullopt;
    const qint64 left = saved ? secondsUntilRoundedDown(m_clock->now(), saved->endDate) : 0;
    // No session this program starts is longer than the limit; a file that says otherwise
    // was not written by it, and its numbers would drive the clock's loops without end.
    auto withinLimit = [](qint64 s) { return s >= -maxSessionSeconds && s <= maxSessionSeconds; };
    if (!saved || !withinLimit(left) || !withinLimit(saved->totalSeconds) || !withinLimit(saved->plannedSeconds)) {
        setAsideAccountFile(QStringLiteral("session"));
        return;
    }
    if (left < 5) {
        forgetRunningSession();
        return;
    }
    setFocusGoal(saved->goal);
    setIsGoalDefined(true);
    setPlannedTotalSeconds(saved->plannedSeconds);
    setTimerTotalSeconds(std::max(saved->totalSeconds, left));
    m_sessionDistractions = saved->distractions;
    publishDerived();
    setIsShieldActive(saved->shieldOn);
    setCompletedSession(std::nullopt);
    setTimerSecondsRemaining(left);
    setIsTimerActive(true);
}

// ---------------------------------------------------------------------------------------------
// Statistics

QString MeboAppStateManager::todayKey() const
{
    return HabitMath::key(m_clock->now());
}

qint64 MeboAppStateManager::totalFocusSecondsToday() const
{
    return m_stats.focusSecondsByDay.value(todayKey(), 0);
}

qint64 MeboAppStateManager::sessionsStartedToday() const
{
    return m_stats.sessionsByDay.value(todayKey(), 0);
}

QStringList MeboAppStateManager::weekKeys() const
{
    const QDate start = HabitMath::weekStart(m_clock->now()).date();
    QStringList keys;
    for (int offset = 0; offset < 7; ++offset) {
        const QDate d = start.addDays(offset);
        if (d.isValid())
            keys.append(HabitMath::key(d));
    }
    return keys;
}

QList<qint64> MeboAppStateManager::focusSecondsThisWeek() const
{
    QList<qint64> out;
    for (const QString &k : weekKeys())
        out.append(m_stats.focusSecondsByDay.value(k, 0));
    return out;
}

QList<qint64> MeboAppStateManager::distractionAttemptsByDay() const
{
    QList<qint64> out;
    for (const QString &k : weekKeys())
        out.append(m_stats.distractionsByDay.value(k, 0));
    return out;
}

namespace {
QVariantList toVariantList(const QList<qint64> &values)
{
    QVariantList out;
    for (qint64 v : values)
        out.append(v);
    return out;
}
} // namespace

QVariantList MeboAppStateManager::focusSecondsThisWeekForViews() const
{
    return toVariantList(focusSecondsThisWeek());
}

QVariantList MeboAppStateManager::distractionAttemptsByDayForViews() const
{
    return toVariantList(distractionAttemptsByDay());
}

qint64 MeboAppStateManager::distractionAttemptsThisWeek() const
{
    qint64 sum = 0;
    for (qint64 v : distractionAttemptsByDay())
        sum = saturatingAdd(sum, v);
    return sum;
}

std::optional<QString> MeboAppStateManager::mostUsedApp() const
{
    std::optional<QString> best;
    qint64 bestCount = 0;
    for (auto it = m_stats.appUsageCounts.begin(); it != m_stats.appUsageCounts.end(); ++it) {
        if (!best || it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

void MeboAppStateManager::recordDistractions(qint64 count)
{
    if (count <= 0)
        return;
    const QString today = todayKey();
    m_stats.distractionsByDay[today] = saturatingAdd(m_stats.distractionsByDay.value(today, 0), count);
    m_sessionDistractions = saturatingAdd(m_sessionDistractions, count);
    m_statsUnpublished = true;
    publishDerived();
    saveRunningSession();
    saveStats();
}

void MeboAppStateManager::saveStats()
{
    const QDateTime now = m_clock->now();
    m_lastStatsSave = now;
    const QDate cutoff = now.toLocalTime().date().addDays(-366);
    if (cutoff.isValid()) {
        const QString cutoffKey = HabitMath::key(cutoff);
        bool pruned = false;
        for (FocusStats::Table *table : {&m_stats.focusSecondsByDay, &m_stats.sessionsByDay, &m_stats.distractionsByDay}) {
            pruned |= table->removeIf([&](const auto &entry) { return entry.key() < cutoffKey; }) > 0;
        }
        m_statsUnpublished |= pruned;
    }
    if (m_statsUnpublished) {
        m_statsUnpublished = false;
        emit statsChanged();
        publishDerived();
    }
    save(m_stats.toJson(), QStringLiteral("stats"));
}

// ---------------------------------------------------------------------------------------------
// Momentum score

std::optional<int> MeboAppStateManager::computedReadinessScore() const
{
    QList<double> parts;
    const qint64 focus = totalFocusSecondsToday();
    if (focus > 0)
        parts.append(std::min(1.0, double(focus) / 3600.0));
    if (!m_milestones.isEmpty()) {
        const auto done = std::count_if(m_milestones.begin(), m_milestones.end(), [](const MeboMilestone &m) { return m.isDone; });
        parts.append(double(done) / double(m_milestones.size()));
    }
    const HabitPart &habits = habitPart();
    if (habits.scheduled > 0)
        parts.append(double(habits.done) / double(habits.scheduled));
    if (parts.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (double p : parts)
        sum += p;
    return int(std::round(sum / parts.size() * 100.0));
}

const MeboAppStateManager::HabitPart &MeboAppStateManager::habitPart() const
{
    const QDateTime now = m_clock->now();
    const QString day = HabitMath::key(now);
    if (m_habitPart && m_habitPart->day == day)
        return *m_habitPart;
    HabitPart part;
    part.day = day;
    HabitStore *store = HabitStore::shared();
    for (const Habit &h : store->activeHabits()) {
        if (!HabitMath::isScheduled(h, now.toLocalTime().date()))
            continue;
        ++part.scheduled;
        if (store->isDone(h, now))
            ++part.done;
    }
    m_habitPart = part;
    return *m_habitPart;
}

MeboAppStateManager::Derived MeboAppStateManager::currentDerived() const
{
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
    return s ? QVariant(*s) : QVariant();
}

QString MeboAppStateManager::readinessStateLabel() const
{
    const auto s = computedReadinessScore();
    if (!s)
        return QStringLiteral("No activity yet");
    if (*s >= 80)
        return QStringLiteral("%1% Strong").arg(*s);
    if (*s >= 50)
        return QStringLiteral("%1% Building").arg(*s);
    if (*s >= 1)
        return QStringLiteral("%1% Getting started").arg(*s);
    return QStringLiteral("0% Not started");
}

// ---------------------------------------------------------------------------------------------
// Calendar and reminders: the bridge holds them, the state publishes them under its own names.

void MeboAppStateManager::connectCalendar()
{
    m_calendar = AppleCalendarBridge::shared();
    connect(m_calendar, &AppleCalendarBridge::appleCalendarStatusChanged, this, &MeboAppStateManager::appleCalendarStatusChanged);
    connect(m_calendar, &AppleCalendarBridge::upcomingEventsChanged, this, &MeboAppStateManager::upcomingEventsChanged);
    connect(m_calendar, &AppleCalendarBridge::openRemindersChanged, this, &MeboAppStateManager::openRemindersChanged);
    connect(m_calendar, &AppleCalendarBridge::hasReminderAccessChanged, this, &MeboAppStateManager::hasReminderAccessChanged);
    connect(m_calendar, &AppleCalendarBridge::isReminderAccessDeniedChanged, this, &MeboAppStateManager::isReminderAccessDeniedChanged);
    connect(m_calendar, &AppleCalendarBridge::completedRemindersChanged, this, &MeboAppStateManager::completedRemindersChanged);
    connect(m_calendar, &AppleCalendarBridge::reminderListsChanged, this, &MeboAppStateManager::reminderListsChanged);
    connect(m_calendar, &AppleCalendarBridge::defaultReminderListIDChanged, this, &MeboAppStateManager::defaultReminderListIDChanged);
    connect(m_calendar, &AppleCalendarBridge::reminderErrorChanged, this, &MeboAppStateManager::reminderErrorChanged);
    connect(m_calendar, &AppleCalendarBridge::showsCompletedRemindersChanged, this, &MeboAppStateManager::showsCompletedRemindersChanged);
}

int MeboAppStateManager::appleCalendarStatus() const
{
    return int(m_calendar->appleCalendarStatus());
}

QVariantList MeboAppStateManager::upcomingEvents() const
{
    return m_calendar->property("upcomingEvents").toList();
}

QVariantList MeboAppStateManager::openReminders() const
{
    return m_calendar->property("openReminders").toList();
}

bool MeboAppStateManager::hasReminderAccess() const
{
    return m_calendar->hasReminderAccess();
}

bool MeboAppStateManager::isReminderAccessDenied() const
{
    return m_calendar->isReminderAccessDenied();
}

QVariantList MeboAppStateManager::completedReminders() const
{
    return m_calendar->property("completedReminders").toList();
}

QVariantList MeboAppStateManager::reminderLists() const
{
    return m_calendar->property("reminderLists").toList();
}

QString MeboAppStateManager::defaultReminderListID() const
{
    return m_calendar->property("defaultReminderListID").toString();
}

QString MeboAppStateManager::reminderError() const
{
    return m_calendar->property("reminderError").toString();
}

bool MeboAppStateManager::showsCompletedReminders() const
{
    return m_calendar->showsCompletedReminders();
}

void MeboAppStateManager::setShowsCompletedReminders(bool on)
{
    m_calendar->setShowsCompletedReminders(on);
}

void MeboAppStateManager::connectAppleCalendar()
{
    m_calendar->connectAppleCalendar();
}

void MeboAppStateManager::disconnectAppleCalendar()
{
    m_calendar->disconnectAppleCalendar();
}

void MeboAppStateManager::refreshAppleCalendarStatus()
{
    m_calendar->refreshAppleCalendarStatus();
}

void MeboAppStateManager::connectReminders()
{
    m_calendar->connectReminders();
}

void MeboAppStateManager::refreshReminders()
{
    m_calendar->refreshReminders();
}

void MeboAppStateManager::setReminderCompleted(const QString &id, bool completed)
{
    m_calendar->setReminderCompleted(id, completed);
}

void MeboAppStateManager::deleteReminder(const QString &id)
{
    m_calendar->deleteReminder(id);
}

void MeboAppStateManager::addReminderToList(const QString &title, const QString &listID)
{
    m_calendar->addReminderToList(title, listID);
}

QString MeboAppStateManager::createReminderListNamed(const QString &title)
{
    return m_calendar->createReminderListNamed(title);
}
