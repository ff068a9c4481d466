#pragma once

#include "CommitmentGate.h"
#include "MenuBarTimer.h"
#include "SessionMoments.h"
#include "design/SpringMotion.h"

#include <QList>
#include <QObject>
#include <QStringList>

class MeboAppStateManager;

// What the session guards on screen show, read from the session state: the commitment gate,
// the session moments (pause prompt and celebration), the tray panel and the check-in prompt.
// Views bind to these texts and call these actions; the rules live here.
class SessionGuards : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CommitmentGate *gate READ gate CONSTANT)
    Q_PROPERTY(QString gateGoalLine READ gateGoalLine NOTIFY changed)
    Q_PROPERTY(QString gateMessage READ gateMessage NOTIFY changed)

    Q_PROPERTY(Layer moment READ moment NOTIFY changed)
    Q_PROPERTY(Layer topLayer READ topLayer NOTIFY topLayerChanged)
    Q_PROPERTY(int topToken READ topToken NOTIFY topLayerChanged)
    Q_PROPERTY(bool pageHasTheKeys READ pageHasTheKeys NOTIFY topLayerChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetOpenChanged)
    Q_PROPERTY(QStringList pauseReasons READ pauseReasons CONSTANT)
    Q_PROPERTY(QString pauseStatusLine READ pauseStatusLine NOTIFY changed)
    Q_PROPERTY(QString celebrationTitle READ celebrationTitle NOTIFY changed)
    Q_PROPERTY(QString celebrationGoal READ celebrationGoal NOTIFY changed)
    Q_PROPERTY(QStringList celebrationStats READ celebrationStats NOTIFY changed)
    Q_PROPERTY(QString celebrationAnnouncement READ celebrationAnnouncement NOTIFY changed)
    Q_PROPERTY(double celebrationPulseSpring READ celebrationPulseSpring CONSTANT)
    Q_PROPERTY(double celebrationPulseDamping READ celebrationPulseDamping CONSTANT)

    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed)
    Q_PROPERTY(QString panelGoal READ panelGoal NOTIFY changed)
    Q_PROPERTY(QString panelTime READ panelTime NOTIFY changed)
    Q_PROPERTY(double panelProgress READ panelProgress NOTIFY changed)
    Q_PROPERTY(QString panelStatus READ panelStatus NOTIFY changed)
    Q_PROPERTY(QString panelPrimaryLabel READ panelPrimaryLabel NOTIFY changed)

    Q_PROPERTY(bool showsCheckInTimeLeft READ showsCheckInTimeLeft NOTIFY changed)
    Q_PROPERTY(QString checkInTimeLeft READ checkInTimeLeft NOTIFY changed)
    Q_PROPERTY(QString checkInGoalLine READ checkInGoalLine NOTIFY changed)
    Q_PROPERTY(bool showsAdaptivePreview READ showsAdaptivePreview NOTIFY changed)

public:
    // The layers that take keys, from the bottom up: the page (empty: nothing over it), a panel
    // beside it (the assistant's history), a sheet over it (a modal dialog, the set-up modal), the
    // check-in (the check-in's panel or the video check, windows of their own), the celebration,
    // the pause prompt, the commitment gate. The topmost open one takes Escape, Return and Tab;
    // nothing beneath it does.
    enum class Layer { Empty, Panel, Sheet, CheckIn, Celebration, Pause, Gate };
    Q_ENUM(Layer)

    explicit SessionGuards(MeboAppStateManager *state, QObject *parent = nullptr);

    static SessionGuards *shared();
    static void setShared(SessionGuards *instance);
    // The installed guards, or null where none were (a view shown alone, with no stack of layers).
    static SessionGuards *ifInstalled();

    CommitmentGate *gate() { return &m_gate; }
    QString gateGoalLine() const;
    QString gateMessage() const;

    // The celebration, the pause prompt or empty; never the gate.
    Layer moment() const;
    // The topmost of the layers, the one that takes Escape and Return: the gate while a stop is
    // held back, else the moment, else the check-in, panel or sheet opened last among the highest
    // open, else empty.
    Layer topLayer() const { return m_topLayer; }
    // The token of the top layer when it is an opened check-in, panel or sheet; 0 otherwise.
    int topToken() const { return m_topToken; }
    // Nothing stands over the page and its panels: keys meant for the page may reach it.
    bool pageHasTheKeys() const { return m_topLayer <= Layer::Panel; }
    // A sheet is open, on top or beneath another layer: what stands beneath the sheets (the update
    // banner) stands beneath it.
    bool sheetOpen() const;
    // A layer above `layer` is open and holds the keys: a window of `layer` that comes now does
    // not take the keyboard from it.
    bool standsOver(Layer layer) const { return m_topLayer > layer; }
    // A layer a view shows of its own (a panel, a sheet, the check-in) came on screen: it joins
    // the stack under a token (0 for any other layer: the moments and the gate follow the session
    // state). Closing gives the keys back to the layer beneath.
    Q_INVOKABLE int openLayer(SessionGuards::Layer layer);
    Q_INVOKABLE void closeLayer(int token);
    QStringList pauseReasons() const;
    QString pauseStatusLine() const;
    Q_INVOKABLE bool pauseAsksForNote(const QString &reason) const;
    Q_INVOKABLE bool canConfirmPause(const QString &reason, const QString &otherText) const;
    Q_INVOKABLE QString pauseHint(const QString &reason, const QString &otherText) const;
    Q_INVOKABLE QString pauseConfirmLabel(const QString &reason) const;
    Q_INVOKABLE void confirmPause(const QString &reason, const QString &otherText);
    Q_INVOKABLE void keepFocusing();

    QString celebrationTitle() const;
    QString celebrationGoal() const;
    QStringList celebrationStats() const;
    QString celebrationAnnouncement() const;
    // The padlock body's pulse: response 0.35 s, damping fraction 0.8.
    double celebrationPulseSpring() const { return SpringMotion::forResponse(0.35, 0.8).spring; }
    double celebrationPulseDamping() const { return SpringMotion::forResponse(0.35, 0.8).damping; }
    // "Done" and Escape close it where it is; "Start Another" also goes to the dashboard.
    Q_INVOKABLE void closeCelebration(bool startAnother);

    Q_INVOKABLE void cancelCommitment();
    Q_INVOKABLE void confirmCommitment();

    MenuBarTimer::Snapshot snapshot() const;
    bool hasSession() const { return MenuBarTimer::hasSession(snapshot()); }
    QString panelGoal() const { return MenuBarTimer::goalText(snapshot()); }
    QString panelTime() const;
    double panelProgress() const { return MenuBarTimer::progress(snapshot()); }
    QString panelStatus() const { return MenuBarTimer::status(snapshot()); }
    QString panelPrimaryLabel() const { return MenuBarTimer::primaryButton(snapshot()); }
    Q_INVOKABLE void panelPrimary();
    Q_INVOKABLE void panelEnd();
    Q_INVOKABLE void panelStart();
    Q_INVOKABLE void panelOpen();
    Q_INVOKABLE void panelQuit();

    bool showsCheckInTimeLeft() const;
    QString checkInTimeLeft() const;
    QString checkInGoalLine() const;
    bool showsAdaptivePreview() const;
    Q_INVOKABLE QString adaptivePreview(double progress) const;
    Q_INVOKABLE double checkInStep(double progress, int direction) const;
    Q_INVOKABLE QString checkInPercent(double progress) const;
    // The adaptive line for given figures, with the session's own rule.
    static QString adaptivePreviewFor(qint64 total, qint64 remaining, qint64 planned, double progress);

    // The main window came on screen again: a held-back stop shows a fresh wait.
    void windowShown();

signals:
    void changed();
    void sheetOpenChanged();
    void topLayerChanged();
    // The application and its main window should come forward.
    void showAppRequested();

private:
    void syncGate();
    void refreshTopLayer();
    // Keeps what each guard on screen shows: while it is up, what the session says now; once it
    // goes, what it said last, so a guard that fades out reads as it did until it has left.
    void holdWhatIsShown();

    MeboAppStateManager *m_state;
    CommitmentGate m_gate;
    QString m_gateGoalLine;
    QString m_gateMessage;
    QString m_pauseStatusLine;
    // The session the celebration was made for.
    std::optional<Celebration::Record> m_celebration;
    struct OpenLayer
    {
        int token = 0;
        Layer layer = Layer::Empty;
    };
    QList<OpenLayer> m_opened;
    int m_lastToken = 0;
    Layer m_topLayer = Layer::Empty;
    int m_topToken = 0;
};
