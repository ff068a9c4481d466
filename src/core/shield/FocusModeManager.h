#pragma once

#include "foundation/Clock.h"
#include "platform/ShortcutsTool.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <optional>

class Preferences;

// Do Not Disturb, switched by the two generated shortcuts through the shortcuts tool.
class FocusModeManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isFocusActive READ isFocusActive NOTIFY isFocusActiveChanged)
    Q_PROPERTY(SetupState setupState READ setupState NOTIFY setupStateChanged)
    Q_PROPERTY(QString waitingShortcutName READ waitingShortcutName NOTIFY setupStateChanged)
    Q_PROPERTY(QStringList missingShortcuts READ missingShortcuts NOTIFY missingShortcutsChanged)
    Q_PROPERTY(QString lastErrorText READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(bool lacksSwitch READ lacksSwitch NOTIFY switchAvailabilityChanged)

public:
    enum SetupState { Checking, NotSetUp, WaitingForAdd, Ready };
    Q_ENUM(SetupState)

    struct FocusModeError
    {
        enum class Kind { ShortcutMissing, ShortcutFailed, TimedOut, LaunchFailed, SigningFailed };
        Kind kind = Kind::LaunchFailed;
        QString name;
        int status = 0;
        QString output;
        QString detail;

        static FocusModeError shortcutMissing(const QString &n) { return {Kind::ShortcutMissing, n, 0, {}, {}}; }
        static FocusModeError shortcutFailed(const QString &n, int s, const QString &o)
        {
            return {Kind::ShortcutFailed, n, s, o, {}};
        }
        static FocusModeError timedOut(const QString &n) { return {Kind::TimedOut, n, 0, {}, {}}; }
        static FocusModeError launchFailed(const QString &d) { return {Kind::LaunchFailed, {}, 0, {}, d}; }
        static FocusModeError signingFailed(const QString &d) { return {Kind::SigningFailed, {}, 0, {}, d}; }
        QString description() const;
        bool operator==(const FocusModeError &o) const
        {
            return kind == o.kind && name == o.name && status == o.status && output == o.output && detail == o.detail;
        }
    };

    static const QString onShortcutName; // "Sarvel Focus On"
    static const QString offShortcutName; // "Sarvel Focus Off"
    // What the views say where the desktop has no switch the helper can use.
    static QString noSwitchText();

    FocusModeManager(Clock *clock, ShortcutsTool *tool, Preferences *prefs, QObject *parent = nullptr);

    static FocusModeManager *shared();
    static void setShared(FocusModeManager *instance);

    // The shortcuts command-line tool: SARVEL_SHORTCUTS_TOOL, else the preference
    // "shortcuts.toolPath", else the helper installed beside the application.
    QString cliPath() const;
    // Where the generated shortcut files go; empty when there is no data folder.
    static QString shortcutsFolder();
    // The unsigned shortcut file's bytes.
    static QByteArray shortcutData(bool enablesFocus);
    static QVariantMap shortcutDictionary(bool enablesFocus);

    bool isFocusActive() const { return m_isFocusActive; }
    // A switch is under way (its outcome not yet known).
    bool isSwitching() const { return m_switching; }
    SetupState setupState() const { return m_setupState; }
    QString waitingShortcutName() const { return m_waitingShortcutName; }
    QStringList missingShortcuts() const { return m_missingShortcuts; }
    std::optional<FocusModeError> lastError() const { return m_lastError; }
    QString lastErrorText() const { return m_lastError ? m_lastError->description() : QString(); }
    bool isSettingUp() const { return m_settingUp; }
    // The helper's last answer says this desktop has no Do Not Disturb switch it can use. False
    // until it has answered, and where it could not answer (a tool that cannot say).
    bool lacksSwitch() const { return m_lacksSwitch; }
    // Both shortcuts are in place and the desktop has a switch: a session may turn it on.
    bool canSwitchOn() const { return m_setupState == Ready && !m_lacksSwitch; }

    // Asynchronous; `done` runs on the main thread when the work has finished. None of them fails:
    // outcomes land in the published properties. A refresh and a set-up also ask the helper
    // whether this desktop has a switch.
    Q_INVOKABLE void refreshSetupState();
    void refreshSetupState(std::function<void()> done);
    Q_INVOKABLE void setUp();
    void setUp(std::function<void()> done);
    // Switching is serialised: requests made while a switch runs are carried out after it, and
    // the last request wins.
    void activate(std::function<void()> done = {});
    void deactivate(std::function<void()> done = {});

    // At launch: Do Not Disturb that an earlier run switched on and never switched off (it was
    // killed or crashed) is switched off, unless something asks for it meanwhile.
    void repairAfterCrash();

    // The set-up wait's step: one look for the shortcut being added. Its timer calls it.
    void pollTick();

    // Time-outs and pacing; tests shorten them.
    int listTimeoutMs = 15000;
    int runTimeoutMs = 15000;
    int signTimeoutMs = 60000;
    int pollIntervalMs = 1500;
    int setupWindowSeconds = 180;

signals:
    void isFocusActiveChanged();
    void setupStateChanged();
    void missingShortcutsChanged();
    void lastErrorChanged();
    void switchAvailabilityChanged();
    // A refresh has finished, whatever it found.
    void setupChecked();

protected:
    void setFocusActive(bool on);
    void setSetupState(SetupState state, const QString &waitingName = QString());
    void setLacksSwitch(bool lacks);
    void setLastError(const std::optional<FocusModeError> &error);

private:
    using NamesCallback = std::function<void(const QSet<QString> &)>;
    using ErrorCallback = std::function<void(const std::optional<FocusModeError> &)>;

    // Asks the helper whether the desktop has a switch, and records the answer.
    void checkSwitch(std::function<void()> done);
    void installedShortcutNames(NamesCallback done);
    void runShortcut(const QString &name, ErrorCallback done);
    void run(const QString &name, std::function<void(bool)> done);
    void requestSwitch(bool on, std::function<void()> done);
    void pumpSwitch();
    void setUpStep(int index, std::function<void()> done);
    void endSetUp(std::function<void()> done);
    void waitUntilInstalled(const QString &name, std::function<void(bool)> done);
    void makeShortcutFile(const QString &name, bool enablesFocus,
                          std::function<void(const QString &path, const std::optional<FocusModeError> &)> done);

    Clock *m_clock;
    ShortcutsTool *m_tool;
    Preferences *m_prefs;
    bool m_isFocusActive = false;
    std::optional<FocusModeError> m_lastError;
    SetupState m_setupState = Checking;
    QString m_waitingShortcutName;
    QStringList m_missingShortcuts;
    bool m_lacksSwitch = false;

    bool m_settingUp = false;
    QTimer m_pollTimer;
    QString m_pollName;
    QDateTime m_pollDeadline;
    std::function<void(bool)> m_pollDone;
    bool m_pollListing = false;

    std::optional<bool> m_wish;
    quint64 m_wishGeneration = 0;
    bool m_switching = false;
    QList<std::function<void()>> m_switchWaiters;
};
