#pragma once

#include "session/MeboAppStateManager.h"

#include <QObject>
#include <QString>
#include <QTimer>

// The commitment gate: what the card says for each held-back stop, and its countdown.
class CommitmentGate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isShown READ isShown NOTIFY changed)
    Q_PROPERTY(int action READ actionValue NOTIFY changed)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY changed)
    Q_PROPERTY(int wait READ wait NOTIFY changed)
    Q_PROPERTY(bool isReady READ isReady NOTIFY changed)
    Q_PROPERTY(double ringFraction READ ringFraction NOTIFY changed)
    Q_PROPERTY(QString ringText READ ringText NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(QString confirmHint READ confirmHint NOTIFY changed)

public:
    using Action = MeboAppStateManager::CommitmentAction;

    explicit CommitmentGate(QObject *parent = nullptr);

    // "%d:%02d" below an hour, "%d:%02d:%02d" from an hour up; negative counts as 0.
    static QString clock(qint64 seconds);
    static int waitFor(Action action);
    static QString titleFor(Action action);
    static QString confirmLabelFor(Action action);
    // "<clock> left. You set this time for a reason. Take a breath before you decide."
    Q_INVOKABLE static QString message(qint64 secondsRemaining);
    // The goal between typographic quotes, or empty for an empty goal.
    static QString quotedGoal(const QString &goal);

    // Shows the gate for an action (or hides it for none). The same action again keeps the
    // running countdown; a different one starts a fresh wait.
    void show(std::optional<Action> action);
    // The gate came on screen again (the main window reopened): a fresh wait.
    void restart();
    // One second of the countdown; the QTimer calls it.
    Q_INVOKABLE void tick();

    bool isShown() const { return m_action.has_value(); }
    int actionValue() const { return m_action ? int(*m_action) : -1; }
    std::optional<Action> action() const { return m_action; }
    // The card's texts and countdown are those of the gate shown, and once it goes, those of the
    // last one, so the card reads as it did while it fades out. Only `isReady` confirms.
    int secondsLeft() const { return m_secondsLeft; }
    int wait() const { return m_shown ? waitFor(*m_shown) : 0; }
    bool isReady() const { return isShown() && m_secondsLeft <= 0; }
    double ringFraction() const;
    QString ringText() const;
    QString title() const { return m_shown ? titleFor(*m_shown) : QString(); }
    QString confirmText() const;
    QString confirmHint() const;

    QTimer &ticker() { return m_ticker; }

signals:
    void changed();

private:
    std::optional<Action> m_action;
    // The action the card was last shown for.
    std::optional<Action> m_shown;
    int m_secondsLeft = 20;
    QTimer m_ticker;
};
