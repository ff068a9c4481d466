#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class FocusModeManager;
class MeboAppStateManager;
class NowPlayingService;
class SaveNotice;
class ScreenUsageTracker;
class SessionEvents;

// The one place every way to quit passes through (menus, tray, SIGTERM, another copy,
// power-off). Qt cannot cancel or defer a quit once asked, so the rules are applied here,
// before the event loop is told to end.
class QuitController : public QObject
{
    Q_OBJECT
public:
    enum Reply { TerminateNow, Cancel, TerminateLater };
    Q_ENUM(Reply)

    // What the rules read and the last work touches. No state lets every quit through; the
    // other services may be absent, and then their part is skipped.
    struct Services
    {
        MeboAppStateManager *state = nullptr;
        FocusModeManager *focusMode = nullptr;
        SessionEvents *sessionEvents = nullptr;
        ScreenUsageTracker *screenUsage = nullptr;
        NowPlayingService *nowPlaying = nullptr;
        // The files whose last save failed: written again before the quit, and a quit the
        // student asked for asks first while one still fails.
        SaveNotice *saves = nullptr;
    };

    explicit QuitController(const Services &services, QObject *parent = nullptr);

    // Brings the window forward for the commitment gate; installed by the application.
    std::function<void()> bringForward;
    // Ends the process's event loop; installed by the application.
    std::function<void()> terminate;
    // Shows the main window, open or closed, for the question before a quit; installed by the
    // application.
    std::function<void()> showWindow;

    // The student asks to quit (the window's menu, the tray, the commitment gate): applies the
    // rules and ends the application when they let it. When a change still cannot be written,
    // the student chooses first: quit anyway, or keep Sarvel open.
    void requestQuit();

    // The rules alone. For a later reply, `finish` runs once Do Not Disturb is off.
    Reply shouldTerminate(std::function<void()> finish);

    // Last work before the process ends; runs once. What still cannot be written is logged.
    void willTerminate();
    // What only memory holds that a quit writes: every file whose last save failed, the last
    // focus seconds, the screen-usage day and the listening counters. Safe to run more than once
    // (a rest runs it, then maybe a quit).
    void saveHeld();

    // The system is about to power off, restart or end the session.
    void powerOffRequested();

    // The desktop's session manager announced the end of the login session (log-out): it may
    // still be called off, so nothing changes until the termination that follows.
    void sessionEndAnnounced();
    // The process is told to end from outside (SIGTERM, the session manager's last word).
    // After an announced log-out this is the log-out itself, which keeps the running session
    // as a power-off does; otherwise an ordinary quit through the quit rules. Nobody is there
    // to answer a question: what cannot be written is logged.
    void terminationRequested();

    bool isQuitting() const { return m_quitting; }
    // The rules have let the quit through and the event loop is being ended.
    bool isTerminating() const { return m_terminated; }

signals:
    void quitCancelled();

private:
    enum class Asker { Student, Nobody };
    void quit(Asker asker);
    // The rules, then the end: at once, after Do Not Disturb, or not (the gate).
    void decide();
    void finish();
    bool gateHolds() const;
    // The focus seconds and the screen-usage day.
    void writeHeld();
    // Writes what memory holds and every failed file; true when nothing is left unwritten.
    bool writeAll();
    // The question is over: the quit goes on, or is called off.
    void stopAsking(bool goOn);

    QPointer<MeboAppStateManager> m_state;
    Services m_services;
    bool m_quitting = false;
    bool m_waiting = false;
    bool m_terminated = false;
    bool m_willTerminateDone = false;
    bool m_sessionEnding = false;
    // The quit waits for the student's answer about what could not be written.
    bool m_asking = false;
};
