#pragma once

#include <QObject>
#include <QPointer>

class MeboAppStateManager;

// The focus page's timer card and its page rules: the time, the goal line, the primary button,
// and whether the page shows its session face.
class FocusTimerModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString formattedTime READ formattedTime NOTIFY timeChanged)
    Q_PROPERTY(QString goalLine READ goalLine NOTIFY stateChanged)
    Q_PROPERTY(bool goalIsSet READ goalIsSet NOTIFY stateChanged)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY stateChanged)
    Q_PROPERTY(QString primarySymbol READ primarySymbol NOTIFY stateChanged)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY hasSessionChanged)
    Q_PROPERTY(QString shieldBadgeText READ shieldBadgeText NOTIFY shieldChanged)
    Q_PROPERTY(QString shieldBadgeSymbol READ shieldBadgeSymbol NOTIFY shieldChanged)
    Q_PROPERTY(bool isShieldActive READ isShieldActive NOTIFY shieldChanged)

public:
    static QString formattedTimeFor(qint64 seconds);
    static bool hasSessionFor(bool isTimerActive, bool isGoalDefined, qint64 remaining, qint64 total);
    // The page's content width and side inset for a page width.
    Q_INVOKABLE static double contentWidth(double pageWidth);
    Q_INVOKABLE static double sideInset(double pageWidth);
    // The timer card's dial: the 300 one when it fits the width, else the 230 one.
    Q_INVOKABLE double dialDiameter(double width) const;
    // The set-up face's scroll length.
    Q_INVOKABLE static double scrollHeight(double fullHeight, double topInset, double cardsHeight);

    FocusTimerModel(MeboAppStateManager *state, QObject *parent = nullptr);

    QString formattedTime() const;
    QString goalLine() const;
    bool goalIsSet() const;
    QString primaryTitle() const;
    QString primarySymbol() const;
    bool hasSession() const;
    QString shieldBadgeText() const;
    QString shieldBadgeSymbol() const;
    bool isShieldActive() const;

    // The primary button: toggles the timer when something is planned, else opens the set-up.
    Q_INVOKABLE void primary();
    Q_INVOKABLE void reset();

signals:
    void timeChanged();
    void stateChanged();
    void hasSessionChanged();
    void shieldChanged();

private:
    void refreshSession();

    QPointer<MeboAppStateManager> m_state;
    bool m_hasSession = false;
};
