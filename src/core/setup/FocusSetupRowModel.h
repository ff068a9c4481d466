#pragma once

#include <QObject>
#include <QPointer>

class FocusModeManager;
class MeboAppStateManager;

// The Do Not Disturb set-up row, in its full form (settings) or its compact form (focus screen):
// where the set-up of the two shortcuts stands, and the one button that starts or finishes it.
class FocusSetupRowModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)

public:
    // Where the set-up stands; Waiting: a shortcut is being added; NoSwitch: the desktop has no
    // switch to set up.
    enum class Phase { Checking, Ready, Waiting, NotSetUp, NoSwitch };
    Q_ENUM(Phase)

    static QString explanation(const QStringList &missing, bool compact);
    static QString buttonTitleFor(const QStringList &missing);

    FocusSetupRowModel(FocusModeManager *focus, MeboAppStateManager *state, QObject *parent = nullptr);

    bool compact() const { return m_compact; }
    void setCompact(bool on);
    Phase phase() const;
    QString text() const;
    QString buttonTitle() const;
    QString errorText() const;
    // The settings card's line under its title: what the feature does here.
    QString summary() const;

    // Runs the set-up; when it ends ready during a running session, Do Not Disturb comes on.
    Q_INVOKABLE void setUp();

signals:
    void changed();

private:
    QPointer<FocusModeManager> m_focus;
    QPointer<MeboAppStateManager> m_state;
    bool m_compact = false;
};
