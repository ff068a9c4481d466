#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Do Not Disturb, switched by the two generated shortcuts.
class FocusModeManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isFocusActive READ isFocusActive NOTIFY isFocusActiveChanged)
    Q_PROPERTY(SetupState setupState READ setupState NOTIFY setupStateChanged)
    Q_PROPERTY(QString waitingShortcutName READ waitingShortcutName NOTIFY setupStateChanged)

public:
    enum SetupState { Checking, NotSetUp, WaitingForAdd, Ready };
    Q_ENUM(SetupState)

    explicit FocusModeManager(QObject *parent = nullptr);

    static FocusModeManager *shared();
    static void setShared(FocusModeManager *instance);

    bool isFocusActive() const { return m_isFocusActive; }
    SetupState setupState() const { return m_setupState; }
    QString waitingShortcutName() const { return m_waitingShortcutName; }

    // Asynchronous; `done` runs on the main thread when the work has finished.
    Q_INVOKABLE void refreshSetupState();
    void activate(std::function<void()> done = {});
    void deactivate(std::function<void()> done = {});

signals:
    void isFocusActiveChanged();
    void setupStateChanged();

protected:
    void setFocusActive(bool on);
    void setSetupState(SetupState state, const QString &waitingName = QString());

private:
    bool m_isFocusActive = false;
    SetupState m_setupState = Checking;
    QString m_waitingShortcutName;
};
