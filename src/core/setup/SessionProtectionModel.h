#pragma once

#include <QObject>
#include <QPointer>

class AppBlockingManager;
class FocusModeManager;
class MeboAppStateManager;
class ScriptRunner;

// The countdown's protection lines: what the Shield is doing and whether Do Not Disturb is on.
class SessionProtectionModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showsLines READ showsLines NOTIFY changed)
    Q_PROPERTY(QString shieldText READ shieldText NOTIFY changed)
    Q_PROPERTY(QString shieldSymbol READ shieldSymbol NOTIFY changed)
    Q_PROPERTY(double shieldOpacity READ shieldOpacity NOTIFY changed)
    Q_PROPERTY(bool showsSetupRow READ showsSetupRow NOTIFY changed)
    Q_PROPERTY(QString focusText READ focusText NOTIFY changed)

public:
    // `tabsClosed`: a browser is connected here, so the Shield closes social media tabs too.
    static QString shieldTextFor(bool isShieldActive, const QStringList &quitAppNames, bool tabsClosed);

    SessionProtectionModel(MeboAppStateManager *state, AppBlockingManager *blocker, FocusModeManager *focus,
                           const ScriptRunner *scripts, QObject *parent = nullptr);

    bool showsLines() const;
    QString shieldText() const;
    QString shieldSymbol() const;
    double shieldOpacity() const;
    bool showsSetupRow() const;
    QString focusText() const;

    // The block came on screen: the Do Not Disturb set-up is checked again.
    Q_INVOKABLE void appeared();

signals:
    void changed();

private:
    QPointer<MeboAppStateManager> m_state;
    QPointer<AppBlockingManager> m_blocker;
    QPointer<FocusModeManager> m_focus;
    const ScriptRunner *m_scripts;
};
