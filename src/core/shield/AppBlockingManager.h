#pragma once

#include "platform/Worker.h"
#include "platform/ScriptRunner.h"
#include "platform/Workspace.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <optional>

class CurrentAccount;
class Preferences;

// The Shield: closes blocked applications and distracting tabs while a session enforces it.
class AppBlockingManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEnforcing READ isEnforcing NOTIFY isEnforcingChanged)
    Q_PROPERTY(QStringList quitAppNames READ quitAppNames NOTIFY quitAppNamesChanged)
    Q_PROPERTY(qint64 closedTabCount READ closedTabCount NOTIFY closedTabCountChanged)
    Q_PROPERTY(QStringList deniedBrowsers READ deniedBrowserList NOTIFY deniedBrowsersChanged)
    Q_PROPERTY(QString lastErrorText READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(QStringList allowedVideoIDs READ allowedVideoIDs WRITE setAllowedVideoIDs NOTIFY allowedVideoIDsChanged)
    Q_PROPERTY(QVariantMap userBlockedApps READ userBlockedAppsMap NOTIFY userBlockedAppsChanged)
    Q_PROPERTY(QStringList userAllowedApps READ userAllowedAppList NOTIFY userAllowedAppsChanged)

public:
    static constexpr int maxAllowedVideos = 50;
    static constexpr int maxNameLength = 80;
    static constexpr int forceQuitDelayMs = 2000;
    static constexpr double tabSweepInterval = 3.0;
    // The most tabs one browser's sweep is taken to have closed: a reply is the browser's word.
    static constexpr int maxClosedPerSweep = 10000;

    struct Browser
    {
        QString bundleID;
        QString name;
        bool operator==(const Browser &o) const { return bundleID == o.bundleID && name == o.name; }
    };

    // One browser's sweep.
    struct Sweep
    {
        int closed = 0;
        QStringList youTubeURLs;
        bool operator==(const Sweep &o) const { return closed == o.closed && youTubeURLs == o.youTubeURLs; }
    };

    struct BlockerError
    {
        enum class Kind { AutomationDenied, ScriptFailed };
        Kind kind = Kind::ScriptFailed;
        QString browser;
        int code = 0;
        QString message;

        static BlockerError automationDenied(const QString &browser) { return {Kind::AutomationDenied, browser, 0, {}}; }
        static BlockerError scriptFailed(const QString &browser, int code, const QString &message)
        {
            return {Kind::ScriptFailed, browser, code, message};
        }
        QString description() const;
        bool operator==(const BlockerError &o) const
        {
            return kind == o.kind && browser == o.browser && code == o.code && message == o.message;
        }
    };

    // Success carries a sweep, failure an error.
    struct SweepResult
    {
        std::optional<Sweep> sweep;
        std::optional<BlockerError> error;
    };

    // The lists are kept in `prefs`, under the keys of `account`, the signed-in one. Tab sweeps
    // run on `sweeps`, one lane the application hands in, which outlives the manager.
    AppBlockingManager(Workspace *workspace, ScriptRunner *scripts, Preferences *prefs, const CurrentAccount *account,
                       Worker &sweeps, QObject *parent = nullptr);
    ~AppBlockingManager() override;

    static AppBlockingManager *shared();
    static void setShared(AppBlockingManager *instance);

    bool isEnforcing() const { return m_isEnforcing; }
    QStringList quitAppNames() const { return m_quitAppNames; }
    qint64 closedTabCount() const { return m_closedTabCount; }
    QSet<QString> deniedBrowsers() const { return m_deniedBrowsers; }
    QStringList deniedBrowserList() const;
    std::optional<BlockerError> lastError() const { return m_lastError; }
    QString lastErrorText() const { return m_lastError ? m_lastError->description() : QString(); }
    QStringList allowedVideoIDs() const { return m_allowedVideoIDs; }
    void setAllowedVideoIDs(const QStringList &ids);
    QHash<QString, QString> userBlockedApps() const { return m_userBlockedApps; }
    QVariantMap userBlockedAppsMap() const;
    QSet<QString> userAllowedApps() const { return m_userAllowedApps; }
    QStringList userAllowedAppList() const;
    bool sweepInFlight() const { return m_sweepInFlight; }

    // Loads the signed-in account's lists and forgets earlier decisions.
    void activateAccount();
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // The work of one 3 s tick: quit blocked applications, then sweep the browsers' tabs.
    void tick();

    void setBlocked(bool blocked, const QString &bundleID, const QString &name, bool builtIn);
    Q_INVOKABLE bool isBlocked(const QString &bundleID, bool builtIn) const;
    // Adds the video ids found in `text`; answers how many were new, counted before the cap.
    int allowVideos(const QString &text);
    // For the videos field: found/added/dropped counts, so a full list is told apart from a
    // list that already held the videos.
    QVariantMap allowVideoLinks(const QString &text);
    void removeAllowedVideo(const QString &id);

    static bool canBeBlocked(const QString &bundleID);
    // The one reader of video ids from any text (watch, short, embed, live and short-link
    // addresses), each id once, in the order first seen; the Shield, the videos card, the video
    // check and the coursework readers all take their ids from here.
    static QStringList youTubeVideoIDs(const QString &text);
    static const QList<Browser> &browsers();
    // What one browser's sweep sends: the operation with its checked values.
    static ScriptRequest sweepRequest(const Browser &browser, const QStringList &allowedVideos);
    // Runs one browser's sweep (blocking) and reads its reply.
    static SweepResult closeBlockedTabs(ScriptRunner *runner, const Browser &browser, const QStringList &allowedVideos);
    static SweepResult interpret(const ScriptResult &result, const Browser &browser);
    static Sweep parseReply(const QString &reply);
    // The count at the head of a reply: digits only, spaces and tabs around them allowed, held
    // to 0 through `maxClosedPerSweep`; anything else is 0.
    static int closedCount(const QString &text);

    static QString listFullText();

    // The address rules the tab-closing script applies, for checking them here; comparisons
    // ignore letter case as the script's do.
    static QString hostOf(const QString &url);
    static QString videoIdOf(const QString &url);
    static bool matchesAny(const QString &host, const QStringList &domains);
    static bool isBlockedAddress(const QString &url, const QStringList &allowedVideos);

    // Runs `work` on the main thread after `ms`; tests replace it to step time.
    std::function<void(int ms, std::function<void()> work)> runLater;

signals:
    void isEnforcingChanged();
    void quitAppNamesChanged();
    void closedTabCountChanged();
    void deniedBrowsersChanged();
    void lastErrorChanged();
    void allowedVideoIDsChanged();
    void userBlockedAppsChanged();
    void userAllowedAppsChanged();
    // The number of distractions just blocked.
    void distractionsBlocked(int count);
    // The address of a video tab just closed.
    void youTubeBlocked(const QString &url);

private:
    // Answers the list it read, so the tab sweep of the same tick need not read it again.
    QList<RunningApp> sweepRunningApps();
    void quitIfBlocked(const RunningApp &app);
    bool isDistraction(const RunningApp &app);
    void sweepBrowserTabs(const QList<RunningApp> *running = nullptr);
    void applySweepResults(const QList<QPair<Browser, SweepResult>> &results);
    void saveLists();
    void setLastError(const std::optional<BlockerError> &error);

    Workspace *m_workspace;
    ScriptRunner *m_scripts;
    Preferences *m_prefs;
    const CurrentAccount *m_account;

    bool m_isEnforcing = false;
    QStringList m_quitAppNames;
    qint64 m_closedTabCount = 0;
    QSet<QString> m_deniedBrowsers;
    std::optional<BlockerError> m_lastError;
    QStringList m_allowedVideoIDs;
    QHash<QString, QString> m_userBlockedApps;
    QSet<QString> m_userAllowedApps;
    int m_launchObserver = 0;
    int m_activateObserver = 0;
    // Processes already asked to quit; a web app living in its browser's process is told apart
    // by its window class.
    QSet<QPair<qint64, QString>> m_quitting;
    QTimer *m_tabTimer = nullptr;
    bool m_sweepInFlight = false;
    QHash<QString, bool> m_decisionCache;
    // One lane: tab sweeps run one at a time, in order.
    Worker *m_scriptQueue;
};
