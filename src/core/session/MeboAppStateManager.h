#pragma once

#include "foundation/Clock.h"
#include "session/FocusStatsBook.h"
#include "session/FocusSteps.h"
#include "session/MomentumScore.h"
#include "session/ProjectNotes.h"
#include "session/SessionFiles.h"
#include "session/SessionRecords.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class AITaskFormatter;
class AppBlockingManager;
class AccountService;
class CanvasAPIManager;
class ChimePlayer;
class CheckInWindowManager;
class FocusModeManager;
class HabitStore;
class Preferences;

// The one observable application state: the page shown, the focus session with its clock,
// check-ins, pauses and commitment requests, the focus steps, the user's own notes, the
// per-day statistics and the display name of the active account.
class MeboAppStateManager : public QObject
{
    Q_OBJECT
    // Declaration order is the record's order; calendar and reminders data join from their own
    // bridge.
    Q_PROPERTY(QString selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool isCountdownPresented READ isCountdownPresented WRITE setIsCountdownPresented NOTIFY isCountdownPresentedChanged)
    Q_PROPERTY(bool isSessionIntroPlaying READ isSessionIntroPlaying NOTIFY isSessionIntroPlayingChanged)
    Q_PROPERTY(bool isShieldActive READ isShieldActive WRITE setIsShieldActive NOTIFY isShieldActiveChanged)
    Q_PROPERTY(bool isLocalOnlyMode READ isLocalOnlyMode CONSTANT)
    Q_PROPERTY(QString focusGoal READ focusGoal NOTIFY focusGoalChanged)
    Q_PROPERTY(bool isGoalDefined READ isGoalDefined NOTIFY isGoalDefinedChanged)
    Q_PROPERTY(qint64 timerTotalSeconds READ timerTotalSeconds NOTIFY timerTotalSecondsChanged)
    Q_PROPERTY(qint64 timerSecondsRemaining READ timerSecondsRemaining NOTIFY timerSecondsRemainingChanged)
    Q_PROPERTY(QVariant completedSession READ completedSessionForViews NOTIFY completedSessionChanged)
    Q_PROPERTY(bool isPauseReasonPresented READ isPauseReasonPresented WRITE setIsPauseReasonPresented NOTIFY
                   isPauseReasonPresentedChanged)
    Q_PROPERTY(bool isSessionSetupPresented READ isSessionSetupPresented WRITE setIsSessionSetupPresented NOTIFY
                   isSessionSetupPresentedChanged)
    Q_PROPERTY(qint64 plannedTotalSeconds READ plannedTotalSeconds NOTIFY plannedTotalSecondsChanged)
    Q_PROPERTY(bool isAdaptiveTimeOn READ isAdaptiveTimeOn WRITE setIsAdaptiveTimeOn NOTIFY isAdaptiveTimeOnChanged)
    Q_PROPERTY(QString lastTimeAdjustment READ lastTimeAdjustment NOTIFY lastTimeAdjustmentChanged)
    Q_PROPERTY(bool isTimerActive READ isTimerActive NOTIFY isTimerActiveChanged)
    Q_PROPERTY(QVariantMap stats READ statsForViews NOTIFY statsChanged)
    Q_PROPERTY(QVariantList milestones READ milestonesForViews NOTIFY milestonesChanged)
    Q_PROPERTY(bool isCreatingMilestones READ isCreatingMilestones NOTIFY isCreatingMilestonesChanged)
    Q_PROPERTY(QString milestonesNote READ milestonesNote NOTIFY milestonesNoteChanged)
    Q_PROPERTY(QVariantList notes READ notesForViews NOTIFY notesChanged)
    Q_PROPERTY(QString selectedNoteId READ selectedNoteIdText WRITE setSelectedNoteIdText NOTIFY selectedNoteIdChanged)
    Q_PROPERTY(bool isCommitmentModeOn READ isCommitmentModeOn WRITE setIsCommitmentModeOn NOTIFY isCommitmentModeOnChanged)
    Q_PROPERTY(QVariant commitmentRequest READ commitmentRequestForViews NOTIFY commitmentRequestChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged)
    // Read-outs for the views. Each group is announced only when its value changed.
    Q_PROPERTY(qint64 sessionDistractions READ sessionDistractions NOTIFY sessionDistractionsChanged)
    Q_PROPERTY(qint64 totalFocusSecondsToday READ totalFocusSecondsToday NOTIFY todayFiguresChanged)
    Q_PROPERTY(qint64 sessionsStartedToday READ sessionsStartedToday NOTIFY todayFiguresChanged)
    Q_PROPERTY(QVariantList focusSecondsThisWeek READ focusSecondsThisWeekForViews NOTIFY focusWeekChanged)
    Q_PROPERTY(QVariantList distractionAttemptsByDay READ distractionAttemptsByDayForViews NOTIFY distractionWeekChanged)
    Q_PROPERTY(qint64 distractionAttemptsThisWeek READ distractionAttemptsThisWeek NOTIFY distractionWeekChanged)
    Q_PROPERTY(QString mostUsedApp READ mostUsedAppText NOTIFY mostUsedAppChanged)
    Q_PROPERTY(QVariant computedReadinessScore READ readinessScoreForViews NOTIFY readinessChanged)
    Q_PROPERTY(QString readinessStateLabel READ readinessStateLabel NOTIFY readinessChanged)

public:
    // A sign-out (here or everywhere) ends a running session as a quit does, so it waits behind
    // the same gate; the sign-out itself is the caller's, held until the gate lets it go.
    enum CommitmentAction { Pause, End, Quit, ShieldOff, SignOut, SignOutEverywhere };
    Q_ENUM(CommitmentAction)

    enum PauseReason { NeedBreak, Interrupted, LostFocus, Finished, Other };
    Q_ENUM(PauseReason)

    static QString pauseReasonText(PauseReason reason);
    static std::optional<PauseReason> pauseReasonFromText(const QString &text);
    static QList<PauseReason> allPauseReasons();

    // Lengths saturate here: dates hold milliseconds in 64 bits, and ten thousand years is as
    // good as never.
    static constexpr qint64 maxSessionSeconds = 10000LL * 366 * 24 * 3600;

    // What the state reads and drives: the Shield's services during a session, the habits for
    // the momentum, the account's name, the AI for the focus steps.
    struct Services
    {
        Clock *clock = nullptr;
        Preferences *prefs = nullptr;
        AppBlockingManager *shield = nullptr;
        FocusModeManager *focusMode = nullptr;
        CheckInWindowManager *checkIns = nullptr;
        HabitStore *habits = nullptr;
        // None names a new account from nothing.
        AccountService *auth = nullptr;
        // None plans the steps by time.
        AITaskFormatter *ai = nullptr;
        CanvasAPIManager *coursework = nullptr;
        // None plays no chime.
        ChimePlayer *chime = nullptr;
    };

    explicit MeboAppStateManager(const Services &services, QObject *parent = nullptr);
    ~MeboAppStateManager() override;

    // The application's instance, for the views.
    static MeboAppStateManager *shared();
    static void setShared(MeboAppStateManager *instance);

    // --- properties
    QString selectedTab() const { return m_selectedTab; }
    void setSelectedTab(const QString &tab);
    bool isCountdownPresented() const { return m_isCountdownPresented; }
    void setIsCountdownPresented(bool on);
    bool isSessionIntroPlaying() const { return m_isSessionIntroPlaying; }
    // True inside an operation that moves the window's page in steps (a start, the intro's end, a
    // change of tab); `changesSettled` follows its last step.
    bool isSettling() const { return m_settling > 0; }
    bool isShieldActive() const { return m_isShieldActive; }
    void setIsShieldActive(bool on);
    bool isLocalOnlyMode() const { return true; }
    QString focusGoal() const { return m_focusGoal; }
    bool isGoalDefined() const { return m_isGoalDefined; }
    qint64 timerTotalSeconds() const { return m_timerTotalSeconds; }
    qint64 timerSecondsRemaining() const { return m_timerSecondsRemaining; }
    std::optional<QDateTime> sessionEndDate() const { return m_sessionEndDate; }
    std::optional<CompletedSession> completedSession() const { return m_completedSession; }
    QVariant completedSessionForViews() const;
    bool isPauseReasonPresented() const { return m_isPauseReasonPresented; }
    void setIsPauseReasonPresented(bool on);
    bool isSessionSetupPresented() const { return m_isSessionSetupPresented; }
    void setIsSessionSetupPresented(bool on);
    qint64 sessionDistractions() const { return m_sessionDistractions; }
    qint64 plannedTotalSeconds() const { return m_plannedTotalSeconds; }
    bool isAdaptiveTimeOn() const { return m_isAdaptiveTimeOn; }
    void setIsAdaptiveTimeOn(bool on);
    // Null when there is none.
    QString lastTimeAdjustment() const { return m_lastTimeAdjustment; }
    bool isTimerActive() const { return m_isTimerActive; }
    const FocusStats &stats() const { return m_statsBook.stats(); }
    QVariantMap statsForViews() const { return stats().toVariantMap(); }
    const QList<MeboMilestone> &milestoneList() const { return m_steps.list(); }
    QVariantList milestonesForViews() const { return m_steps.forViews(); }
    bool isCreatingMilestones() const { return m_steps.isCreating(); }
    QString milestonesNote() const { return m_steps.note(); }
    const QList<MeboProjectNote> &noteList() const { return m_notes.list(); }
    QVariantList notesForViews() const { return m_notes.forViews(); }
    std::optional<QUuid> selectedNoteId() const { return m_notes.selectedId(); }
    void setSelectedNoteId(const std::optional<QUuid> &id) { m_notes.setSelectedId(id); }
    QString selectedNoteIdText() const;
    void setSelectedNoteIdText(const QString &id);
    bool isCommitmentModeOn() const { return m_isCommitmentModeOn; }
    void setIsCommitmentModeOn(bool on);
    std::optional<CommitmentAction> commitmentRequest() const { return m_commitmentRequest; }
    QVariant commitmentRequestForViews() const;
    void setCommitmentRequest(std::optional<CommitmentAction> request);
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString &name);
    std::optional<QString> accountUserID() const { return m_files.userID(); }

    // --- statistics
    qint64 totalFocusSecondsToday() const { return m_statsBook.totalFocusSecondsToday(); }
    qint64 sessionsStartedToday() const { return m_statsBook.sessionsStartedToday(); }
    QStringList weekKeys() const { return m_statsBook.weekKeys(); }
    QList<qint64> focusSecondsThisWeek() const { return m_statsBook.focusSecondsThisWeek(); }
    QVariantList focusSecondsThisWeekForViews() const { return FocusStatsBook::forViews(focusSecondsThisWeek()); }
    std::optional<QString> mostUsedApp() const { return m_statsBook.mostUsedApp(); }
    QString mostUsedAppText() const { return mostUsedApp().value_or(QString()); }
    QList<qint64> distractionAttemptsByDay() const { return m_statsBook.distractionAttemptsByDay(); }
    QVariantList distractionAttemptsByDayForViews() const { return FocusStatsBook::forViews(distractionAttemptsByDay()); }
    qint64 distractionAttemptsThisWeek() const { return m_statsBook.distractionAttemptsThisWeek(); }
    void recordDistractions(qint64 count);
    void saveStats() { m_statsBook.save(); }

    // --- momentum
    std::optional<int> computedReadinessScore() const { return m_momentum.score(totalFocusSecondsToday(), m_steps.list()); }
    QVariant readinessScoreForViews() const;
    QString readinessStateLabel() const { return MomentumScore::label(computedReadinessScore()); }

    // --- session lifecycle
    void completeSession(bool endedEarly);
    Q_INVOKABLE void dismissCelebration();
    void confirmPause(PauseReason reason, const std::optional<QString> &note);
    Q_INVOKABLE void confirmPause(MeboAppStateManager::PauseReason reason, const QString &note = QString());
    Q_INVOKABLE void toggleTimer(const QString &workspaceApp = QString());
    Q_INVOKABLE void startFocus(const QString &goal, qint64 minutes, bool playIntro);
    void startSession(const QString &goal, qint64 minutes, const QString &workspaceApp, bool playIntro);
    Q_INVOKABLE void finishSessionIntro(bool presentCountdown);
    Q_INVOKABLE void requestStop(MeboAppStateManager::CommitmentAction action);
    Q_INVOKABLE void confirmCommitment();
    Q_INVOKABLE void cancelCommitment();
    void performStop(MeboAppStateManager::CommitmentAction action);
    // Signs out through `signOut`: at once, or in commitment mode during a running session once
    // the gate confirms; a cancelled or replaced request drops it. `action` is `SignOut` or
    // `SignOutEverywhere`, which the gate names.
    void requestSignOut(std::function<void()> signOut, CommitmentAction action = SignOut);
    static bool isSignOut(std::optional<CommitmentAction> action) { return action == SignOut || action == SignOutEverywhere; }
    void endRunningSessionForQuit();
    Q_INVOKABLE void resetTimer();
    void applyCheckIn(int progress);

    // The 1-second clock's work; public so tests can step time.
    void tick();

    // --- focus steps
    Q_INVOKABLE void toggleMilestone(const QString &id);
    void toggleMilestone(const QUuid &id) { m_steps.toggle(id); }
    Q_INVOKABLE void addMilestone(const QString &text) { m_steps.add(text); }
    void removeMilestone(const QString &id);
    void removeMilestone(const QUuid &id) { m_steps.remove(id); }

    // --- accounts and files
    void deactivateAccount();
    // The account is no longer the one in use (signed out, another signed in): a running
    // session is saved for it and stopped, and nothing of it stays for the next account.
    void putAwayAccount();
    void activateAccount(const QString &userID);
    // Empty when there is no active account or no data folder.
    QString accountFileURL(const QString &kind) const { return m_files.url(kind); }
    // Writes `path` again from memory when it is a file of the active account (its last save
    // failed); false when the state holds another account's data, or none.
    bool saveAgain(const QString &path);
    // Where the account's files that could not be written wait when it goes (signed out).
    void setKeeper(SaveNotice *keeper) { m_files.setKeeper(keeper); }

    // --- own notes
    Q_INVOKABLE void addNote() { m_notes.add(); }
    Q_INVOKABLE void updateNote(const QString &id, const QString &title, const QString &body);
    void updateNote(const QUuid &id, const QString &title, const QString &body) { m_notes.update(id, title, body); }
    Q_INVOKABLE void deleteNote(const QString &id);
    void deleteNote(const QUuid &id) { m_notes.remove(id); }

    // --- rules shared with the views
    // Null when the note is an acceptable reason to pause, else the sentence to show.
    Q_INVOKABLE static QString otherPauseReasonProblem(const QString &note);
    static std::optional<qint64> adaptedRemaining(qint64 elapsed, qint64 remaining, qint64 planned, qint64 progress);
    Q_INVOKABLE static QVariant adaptedRemainingForViews(qint64 elapsed, qint64 remaining, qint64 planned, int progress);
    static QStringList plannedMilestones(const QString &goal, qint64 minutes) { return FocusSteps::planned(goal, minutes); }
    static QString defaultDisplayName(const QString &email, const std::optional<QString> &providerName);
    // The check-in marks of a session length, ascending.
    static QList<qint64> checkInMarks(qint64 totalSeconds, qint64 after, qint64 upTo);

signals:
    // An operation that moved the page's state in steps has taken its last one.
    void changesSettled();
    void selectedTabChanged();
    void isCountdownPresentedChanged();
    void isSessionIntroPlayingChanged();
    void isShieldActiveChanged();
    void focusGoalChanged();
    void isGoalDefinedChanged();
    void timerTotalSecondsChanged();
    void timerSecondsRemainingChanged();
    void completedSessionChanged();
    void isPauseReasonPresentedChanged();
    void isSessionSetupPresentedChanged();
    void plannedTotalSecondsChanged();
    void isAdaptiveTimeOnChanged();
    void lastTimeAdjustmentChanged();
    void isTimerActiveChanged();
    void statsChanged();
    void milestonesChanged();
    void isCreatingMilestonesChanged();
    void milestonesNoteChanged();
    void notesChanged();
    void selectedNoteIdChanged();
    void isCommitmentModeOnChanged();
    void commitmentRequestChanged();
    void displayNameChanged();
    void sessionDistractionsChanged();
    void todayFiguresChanged();
    void focusWeekChanged();
    void distractionWeekChanged();
    void mostUsedAppChanged();
    void readinessChanged();
    // A file of the account was written or removed as wanted (`failure` empty) or not, with the
    // reason; what failed stays in memory and is written again at its next save or by `saveAgain`.
    void saveFinished(const QString &path, const QString &failure);

private:
    // The figures last announced, so that only what changed is announced.
    struct Derived
    {
        qint64 sessionDistractions = 0;
        qint64 focusToday = 0;
        qint64 sessionsToday = 0;
        QList<qint64> focusWeek;
        QList<qint64> distractionWeek;
        std::optional<QString> mostUsedApp;
        std::optional<int> readiness;
    };
    Derived currentDerived() const;
    void publishDerived();
    class Settling;
    void setFocusGoal(const QString &goal);
    void setIsGoalDefined(bool on);
    void setIsSessionIntroPlaying(bool on);
    void setTimerTotalSeconds(qint64 s);
    void setTimerSecondsRemaining(qint64 s);
    void setPlannedTotalSeconds(qint64 s);
    void setLastTimeAdjustment(const QString &text);
    void setIsTimerActive(bool on);
    void setCompletedSession(const std::optional<CompletedSession> &record);

    void setupTimer();
    void updateSessionIntegrations();
    void saveRunningSession();
    void forgetRunningSession();
    void emptyAccountData();
    void restoreRunningSession();
    QDateTime endDateAfter(qint64 seconds) const;

    Services m_services;
    Clock *m_clock;
    QTimer m_timer;
    SessionFiles m_files;
    FocusStatsBook m_statsBook{m_clock, &m_files};
    FocusSteps m_steps{&m_files, m_services.ai, m_services.coursework};
    ProjectNotes m_notes{m_clock, &m_files};
    MomentumScore m_momentum{m_clock, m_services.habits};

    int m_settling = 0;
    QString m_selectedTab = QStringLiteral("dashboard");
    bool m_isCountdownPresented = false;
    bool m_isSessionIntroPlaying = false;
    std::optional<QString> m_introWorkspaceApp;
    bool m_isShieldActive = true;
    QString m_focusGoal;
    bool m_isGoalDefined = false;
    static constexpr qint64 kDefaultSessionSeconds = 1500;
    qint64 m_timerTotalSeconds = kDefaultSessionSeconds;
    qint64 m_timerSecondsRemaining = kDefaultSessionSeconds;
    std::optional<QDateTime> m_sessionEndDate;
    bool m_isApplyingTick = false;
    std::optional<CompletedSession> m_completedSession;
    bool m_isPauseReasonPresented = false;
    bool m_isSessionSetupPresented = false;
    qint64 m_sessionDistractions = 0;
    qint64 m_plannedTotalSeconds = kDefaultSessionSeconds;
    bool m_isAdaptiveTimeOn = false;
    QString m_lastTimeAdjustment;
    bool m_isTimerActive = false;
    // Set while a stop keeps the saved session for its account (the account is put away).
    bool m_keepsSavedSession = false;
    Derived m_published;
    bool m_isCommitmentModeOn = true;
    std::optional<CommitmentAction> m_commitmentRequest;
    // The sign-out a pending `SignOut` or `SignOutEverywhere` request holds back.
    std::function<void()> m_heldSignOut;
    QString m_displayName = QStringLiteral("");
};
