#pragma once

#include "foundation/Clock.h"

#include <QLocale>
#include <QObject>
#include <QPointer>

class MeboAppStateManager;

// The countdown screen: its figures, status and goal lines, and the end rule (the commitment gate
// while the clock runs with commitment mode on, the confirmation dialog otherwise).
class FocusCountdownModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY figuresChanged)
    Q_PROPERTY(QString endsAtText READ endsAtText NOTIFY figuresChanged)
    Q_PROPERTY(QString blockedText READ blockedText NOTIFY figuresChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY figuresChanged)
    Q_PROPERTY(QString goalLine READ goalLine NOTIFY figuresChanged)
    Q_PROPERTY(bool isFinished READ isFinished NOTIFY figuresChanged)
    Q_PROPERTY(QString pauseTitle READ pauseTitle NOTIFY figuresChanged)
    Q_PROPERTY(QString pauseSymbol READ pauseSymbol NOTIFY figuresChanged)
    Q_PROPERTY(bool confirmingEnd READ confirmingEnd WRITE setConfirmingEnd NOTIFY confirmingEndChanged)

public:
    static QString elapsedTextFor(qint64 total, qint64 remaining);
    static QString statusLineFor(bool isTimerActive, qint64 remaining);
    static QString goalLineFor(const QString &goal);
    static QString endsAtTextFor(bool isTimerActive, qint64 remaining, const QDateTime &now, const QLocale &locale);

    FocusCountdownModel(MeboAppStateManager *state, Clock *clock, QObject *parent = nullptr);

    QString elapsedText() const;
    QString endsAtText() const;
    QString blockedText() const;
    QString statusLine() const;
    QString goalLine() const;
    bool isFinished() const;
    QString pauseTitle() const;
    QString pauseSymbol() const;
    bool confirmingEnd() const { return m_confirmingEnd; }
    void setConfirmingEnd(bool on);
    void setLocale(const QLocale &locale) { m_locale = locale; }

    Q_INVOKABLE void back();
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void reset();
    Q_INVOKABLE void end();
    Q_INVOKABLE void confirmEnd();
    Q_INVOKABLE void done();

signals:
    void figuresChanged();
    void confirmingEndChanged();

private:
    QPointer<MeboAppStateManager> m_state;
    Clock *m_clock;
    QLocale m_locale;
    bool m_confirmingEnd = false;
};
