#pragma once

#include "foundation/Clock.h"

#include <QObject>
#include <QString>

// The one observable application state: the focus session, its clock and the data around it.
class MeboAppStateManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool isTimerActive READ isTimerActive NOTIFY isTimerActiveChanged)
    Q_PROPERTY(bool isShieldActive READ isShieldActive WRITE setIsShieldActive NOTIFY isShieldActiveChanged)
    Q_PROPERTY(bool isGoalDefined READ isGoalDefined NOTIFY isGoalDefinedChanged)

public:
    enum class CommitmentAction { Pause, End, Quit, ShieldOff };
    Q_ENUM(CommitmentAction)

    explicit MeboAppStateManager(Clock *clock = Clock::system(), QObject *parent = nullptr);

    static MeboAppStateManager *shared();
    static void setShared(MeboAppStateManager *instance);

    QString selectedTab() const { return m_selectedTab; }
    void setSelectedTab(const QString &tab);

    bool isTimerActive() const { return m_isTimerActive; }
    bool isShieldActive() const { return m_isShieldActive; }
    void setIsShieldActive(bool on);
    bool isGoalDefined() const { return m_isGoalDefined; }

    Q_INVOKABLE void toggleTimer(const QString &workspaceApp = QString());
    Q_INVOKABLE void requestStop(MeboAppStateManager::CommitmentAction action);
    Q_INVOKABLE void addNote();

signals:
    void selectedTabChanged();
    void isTimerActiveChanged();
    void isShieldActiveChanged();
    void isGoalDefinedChanged();

private:
    Clock *m_clock;
    QString m_selectedTab = QStringLiteral("dashboard");
    bool m_isTimerActive = false;
    bool m_isShieldActive = true;
    bool m_isGoalDefined = false;
};
