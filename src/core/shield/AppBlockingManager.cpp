/*
 * Decides which running applications and browser tabs count as distractions and closes them while
 * enforcement is on. start() sweeps at once; after that, workspace observers react to launches and
 * activations, and a timer calls tick(), which quits applications before it queues a tab sweep on
 * the worker lane. The sweep's replies come back through applySweepResults(), which updates the
 * counters and emits the signals. The account's blocked and allowed lists feed isDistraction(),
 * whose answers are cached, so a change to either list has to clear that cache. activateAccount()
 * has to load the lists before the user's own choices can count.
 */
#include "AppBlockingManager.h"
#include "platform/Installed.h"

#include "DistractionRules.h"
#include "account/CurrentAccount.h"
#include "foundation/Graphemes.h"
#include "foundation/Preferences.h"
#include "web/VideoLinks.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {
AppBlockingManager *g_shared = nullptr;

// Both keys get the account's suffix appended, in activateAccount() and saveLists() alike; the two
// must build them the same way or saved lists are not found again.
const QString kBlockedKey = QStringLiteral("blocker.userBlocked");
const QString kAllowedKey = QStringLiteral("blocker.userAllowed");

// Turns an empty string into "no value", so that the distraction rules can tell a missing name,
// category or path from a real one.
std::optional<QString> nonEmpty(const QString &s)
{
    if (s.isEmpty())
        return std::nullopt;
    return s;
}
} // namespace

QString AppBlockingManager::BlockerError::description() const
{
    if (kind == Kind::AutomationDenied)
        return QStringLiteral("Sarvel isn't allowed to control ") + browser +
            QStringLiteral(". Add the Sarvel extension to it in Settings › Permissions.");
    return QStringLiteral("Couldn't check ") + browser + QStringLiteral("'s tabs (") + QString::number(code) +
        QStringLiteral("): ") + message;
}

AppBlockingManager::AppBlockingManager(Workspace *workspace, ScriptRunner *scripts, Preferences *prefs,
                                       const CurrentAccount *account, Worker &sweeps, QObject *parent)
    : QObject(parent),
      m_workspace(workspace),
      m_scripts(scripts),
      m_prefs(prefs),
      m_account(account),
      m_scriptQueue(&sweeps)
{
    // Passing this as the timer's context drops the pending work if the manager is destroyed
    // before the delay ends.
    runLater = [this](int ms, std::function<void()> work) { QTimer::singleShot(ms, this, std::move(work)); };
}

AppBlockingManager::~AppBlockingManager()
{
    // Stopping comes first, so that neither the timer nor the observers start further work while
    // the lane is being finished.
    stop();
    // A sweep under way uses the runner, which goes after this manager.
    m_scriptQueue->finish("AppBlockingManager");
}

AppBlockingManager *AppBlockingManager::shared()
{
    return installedInstance(g_shared, "AppBlockingManager");
}

void AppBlockingManager::setShared(AppBlockingManager *instance)
{
    // Only the pointer is stored; ownership stays with the caller.
    g_shared = instance;
}

QStringList AppBlockingManager::deniedBrowserList() const
{
    QStringList l(m_deniedBrowsers.begin(), m_deniedBrowsers.end());
    // A QSet has no stable order, so the list is sorted to read the same each time.
    l.sort();
    return l;
}

QVariantMap AppBlockingManager::userBlockedAppsMap() const
{
    QVariantMap m;
    for (auto it = m_userBlockedApps.begin(); it != m_userBlockedApps.end(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

QStringList AppBlockingManager::userAllowedAppList() const
{
    QStringList l(m_userAllowedApps.begin(), m_userAllowedApps.end());
    l.sort();
    return l;
}

void AppBlockingManager::setAllowedVideoIDs(const QStringList &ids)
{
    if (ids == m_allowedVideoIDs)
        return;
    m_allowedVideoIDs = ids;
    emit allowedVideoIDsChanged();
}

void AppBlockingManager::setLastError(const std::optional<BlockerError> &error)
{
    // Emits even when the same error comes again, so a browser that fails on each sweep signals
    // each time.
    m_lastError = error;
    emit lastErrorChanged();
}

// --- Lists

void AppBlockingManager::activateAccount()
{
    const QString suffix = m_account->suffix();

    QHash<QString, QString> blocked;
    const QVariant storedBlocked = m_prefs->value(kBlockedKey + suffix);
    if (storedBlocked.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = storedBlocked.toMap();
        // One value that is not a string discards the whole stored list, not just that entry; a
        // missing preference likewise leaves the list empty.
        bool allStrings = true;
        for (auto it = m.begin(); it != m.end(); ++it) {
            if (it.value().typeId() != QMetaType::QString) {
                allStrings = false;
                break;
            }
            blocked.insert(it.key(), it.value().toString());
        }
        if (!allStrings)
            blocked.clear();
    }
    m_userBlockedApps = blocked;
    emit userBlockedAppsChanged();

    QSet<QString> allowed;
    const QVariant storedAllowed = m_prefs->value(kAllowedKey + suffix);
    // Both list types are accepted, because a stored string list may be read back as a plain
    // variant list.
    if (storedAllowed.typeId() == QMetaType::QVariantList || storedAllowed.typeId() == QMetaType::QStringList) {
        const QVariantList l = storedAllowed.toList();
        bool allStrings = true;
        for (const QVariant &v : l) {
            if (v.typeId() != QMetaType::QString) {
                allStrings = false;
                break;
            }
            allowed.insert(v.toString());
        }
        if (!allStrings)
            allowed.clear();
    }
    m_userAllowedApps = allowed;
    emit userAllowedAppsChanged();

    // Cached answers were made from the previous account's lists and would otherwise outlive them.
    m_decisionCache.clear();
}

void AppBlockingManager::saveLists()
{
    // The suffix is read afresh on each save. After a change of account, activateAccount() has to
    // run before the next save, or the old account's lists would be written under the new
    // account's keys.
    const QString suffix = m_account->suffix();
    m_prefs->setValue(kBlockedKey + suffix, userBlockedAppsMap());
    m_prefs->setValue(kAllowedKey + suffix, userAllowedAppList());
}

// The lists hold only departures from the built-in rules. Unblocking a built-in distraction
// records it as allowed, while unblocking another app just removes its blocked entry. Blocking a
// built-in one only needs its allowed entry gone; another app is stored with its name, cut to 80
// graphemes. An app that can't be blocked changes nothing.
void AppBlockingManager::setBlocked(bool blocked, const QString &bundleID, const QString &name, bool builtIn)
{
    if (!canBeBlocked(bundleID))
        return;
    if (!blocked) {
        if (m_userBlockedApps.remove(bundleID))
            emit userBlockedAppsChanged();
        if (builtIn && !m_userAllowedApps.contains(bundleID)) {
            m_userAllowedApps.insert(bundleID);
            emit userAllowedAppsChanged();
        }
    } else {
        if (m_userAllowedApps.remove(bundleID))
            emit userAllowedAppsChanged();
        if (!builtIn) {
            m_userBlockedApps.insert(bundleID, Graphemes::left(name, maxNameLength));
            emit userBlockedAppsChanged();
        }
    }
    saveLists();
    // The cache must be emptied before the sweep below, which would otherwise act on the answer
    // given before this change.
    m_decisionCache.clear();
    if (blocked)
        sweepRunningApps();
}

bool AppBlockingManager::isBlocked(const QString &bundleID, bool builtIn) const
{
    // An allowed entry wins over both a blocked entry and the built-in rule.
    if (m_userAllowedApps.contains(bundleID))
        return false;
    return m_userBlockedApps.contains(bundleID) || builtIn;
}

// The application itself and the ids on the never-blockable list are refused here. Both
// setBlocked() and isDistraction() ask, so an entry already stored for such an app has no effect
// either.
bool AppBlockingManager::canBeBlocked(const QString &bundleID)
{
    const QString own = DistractionRules::ownBundleID();
    if (!own.isEmpty() && own == bundleID)
        return false;
    return !DistractionRules::neverBlockableBundleIDs().contains(bundleID);
}

// --- Videos

QStringList AppBlockingManager::youTubeVideoIDs(const QString &text)
{
    return VideoLinks::videoIDs(text);
}

int AppBlockingManager::allowVideos(const QString &text)
{
    return allowVideoLinks(text).value(QStringLiteral("new")).toInt();
}

// Counts are taken before and after the cap. With 48 videos held and a text naming 5, one of them
// already held, found is 5, new is 4, room is 2, so added is 2 and dropped is 2.
QVariantMap AppBlockingManager::allowVideoLinks(const QString &text)
{
    const QStringList ids = youTubeVideoIDs(text);
    QStringList fresh;
    for (const QString &id : ids) {
        if (!m_allowedVideoIDs.contains(id))
            fresh.append(id);
    }
    // setAllowedVideoIDs() applies no cap, so the list may already exceed the maximum. Without the
    // floor of 0, a room of -1 would make mid() return all the fresh ids.
    const int room = std::max(0, maxAllowedVideos - int(m_allowedVideoIDs.size()));
    const QStringList added = fresh.mid(0, room);
    if (!added.isEmpty()) {
        m_allowedVideoIDs.append(added);
        emit allowedVideoIDsChanged();
    }
    return {{QStringLiteral("found"), int(ids.size())},
            {QStringLiteral("new"), int(fresh.size())},
            {QStringLiteral("added"), int(added.size())},
            {QStringLiteral("dropped"), int(fresh.size() - added.size())}};
}

QString AppBlockingManager::listFullText()
{
    // The 50 is written out and has to follow maxAllowedVideos.
    return QStringLiteral("The list is full (50 videos). Remove one to add another.");
}

void AppBlockingManager::removeAllowedVideo(const QString &id)
{
    if (m_allowedVideoIDs.removeAll(id) > 0)
        emit allowedVideoIDsChanged();
}

// --- Enforcement

void AppBlockingManager::start()
{
    if (m_isEnforcing)
        return;
    // Set before the sweeps below, which return without doing anything while it is false.
    m_isEnforcing = true;
    m_deniedBrowsers.clear();
    m_lastError.reset();
    m_quitAppNames.clear();
    // Forgetting earlier requests lets an application that survived the last session be asked to
    // quit again.
    m_quitting.clear();
    emit isEnforcingChanged();
    emit deniedBrowsersChanged();
    emit lastErrorChanged();
    emit quitAppNamesChanged();

    // The observers report only later launches and activations, so applications already open are
    // caught here.
    sweepRunningApps();

    // The observers hold a weak pointer and check the flag again, so a late event after stop() or
    // destruction does nothing.
    QPointer<AppBlockingManager> self(this);
    auto handler = [self](const std::optional<RunningApp> &app) {
        if (self && self->m_isEnforcing && app)
            self->quitIfBlocked(*app);
    };
    m_launchObserver = m_workspace->addObserver(Workspace::Event::Launched, handler);
    m_activateObserver = m_workspace->addObserver(Workspace::Event::Activated, handler);

    m_tabTimer = new QTimer(this);
    m_tabTimer->setInterval(int(tabSweepInterval * 1000));
    connect(m_tabTimer, &QTimer::timeout, this, &AppBlockingManager::tick);
    m_tabTimer->start();

    // Sweeps the tabs now rather than waiting for the first timeout, 3 seconds away.
    sweepBrowserTabs();
}

void AppBlockingManager::stop()
{
    if (!m_isEnforcing)
        return;
    m_isEnforcing = false;
    if (m_launchObserver)
        m_workspace->removeObserver(m_launchObserver);
    if (m_activateObserver)
        m_workspace->removeObserver(m_activateObserver);
    // 0 stands for "no observer", which is what the checks above rely on.
    m_launchObserver = 0;
    m_activateObserver = 0;
    if (m_tabTimer) {
        m_tabTimer->stop();
        // A listener to a signal emitted during tick() may call stop() while the timer is still
        // delivering its timeout, so the timer can't be deleted on the spot.
        m_tabTimer->deleteLater();
        m_tabTimer = nullptr;
    }
    emit isEnforcingChanged();
}

void AppBlockingManager::tick()
{
    const QList<RunningApp> apps = sweepRunningApps();
    // The flag is read after the application sweep, since a listener to its signals may have
    // called stop(); the tab sweep then returns at once.
    sweepBrowserTabs(m_isEnforcing ? &apps : nullptr);
}

QList<RunningApp> AppBlockingManager::sweepRunningApps()
{
    if (!m_isEnforcing)
        return {};
    Workspace *ws = m_workspace;
    const QList<RunningApp> apps = ws->runningApplications();
    // Processes are known by pid and window class together, the same pair that quitIfBlocked()
    // records.
    QSet<QPair<qint64, QString>> alive;
    for (const RunningApp &app : apps) {
        if (!ws->isTerminated(app))
            alive.insert({app.pid, app.windowClass});
    }
    // Drops the processes that have gone, so that a new one that gets the same pid and class is
    // not mistaken for one already asked. This has to come before the loop that quits.
    m_quitting.intersect(alive);
    for (const RunningApp &app : apps)
        quitIfBlocked(app);
    return apps;
}

// Asks a blocked application to close, and forces it if the request is refused or it is still
// running 2 seconds later. Each process is handled once while it stays alive, however many launch,
// activation and timer events mention it.
void AppBlockingManager::quitIfBlocked(const RunningApp &app)
{
    Workspace *ws = m_workspace;
    if (ws->isTerminated(app))
        return;
    if (m_quitting.contains({app.pid, app.windowClass}))
        return;
    if (!isDistraction(app))
        return;
    // Recorded before the request goes out, so that an event arriving in the meantime does not ask
    // a second time.
    m_quitting.insert({app.pid, app.windowClass});
    const QString name = app.localizedName.isEmpty() ? app.bundleID : app.localizedName;

    if (ws->terminate(app)) {
        QPointer<AppBlockingManager> self(this);
        runLater(forceQuitDelayMs, [self, app] {
            if (!self)
                return;
            // Only the manager's existence is checked, not m_isEnforcing, so a quit begun during a
            // session is carried through even if the session ends within the delay.
            Workspace *w = self->m_workspace;
            if (!w->isTerminated(app))
                w->forceTerminate(app);
        });
    } else {
        ws->forceTerminate(app);
    }

    // A name is listed once per session, while the signal below counts each process, so an
    // application reopened and closed again counts twice.
    if (!m_quitAppNames.contains(name)) {
        m_quitAppNames.append(name);
        emit quitAppNamesChanged();
    }
    emit distractionsBlocked(1);
}

bool AppBlockingManager::isDistraction(const RunningApp &app)
{
    // These checks concern the single process rather than its application, so they run each time
    // and their outcome is not cached.
    if (app.bundleID.isEmpty() || app.neverQuit || app.inferred)
        return false;
    if (app.policy != RunningApp::Policy::Regular)
        return false;
    // The program must not close itself, even if its bundle id is not recognised.
    if (app.pid == QCoreApplication::applicationPid())
        return false;
    // The path is part of the key because the built-in rules look at it too: one id at two paths
    // may get two answers.
    const QString key = app.bundleID + QLatin1Char('|') + app.bundlePath;
    const auto cached = m_decisionCache.constFind(key);
    if (cached != m_decisionCache.constEnd())
        return cached.value();
    const bool builtIn = DistractionRules::isBuiltInDistraction(app.bundleID, nonEmpty(app.localizedName), nonEmpty(app.category),
                                                                nonEmpty(app.bundlePath));
    const bool decision = canBeBlocked(app.bundleID) ? isBlocked(app.bundleID, builtIn) : false;
    m_decisionCache.insert(key, decision);
    return decision;
}

// --- Tab sweep

const QList<AppBlockingManager::Browser> &AppBlockingManager::browsers()
{
    // Several ids share a name. A refusal is remembered by name, so one denied id also takes the
    // others of that name out of later sweeps.
    static const QList<Browser> list = {
        {QStringLiteral("com.apple.Safari"), QStringLiteral("Safari")},
        {QStringLiteral("com.google.Chrome"), QStringLiteral("Google Chrome")},
        {QStringLiteral("company.thebrowser.Browser"), QStringLiteral("Arc")},
        {QStringLiteral("com.brave.Browser"), QStringLiteral("Brave")},
        {QStringLiteral("com.microsoft.edgemac"), QStringLiteral("Microsoft Edge")},
        {QStringLiteral("ai.perplexity.comet"), QStringLiteral("Comet")},
        // The desktop ids of the same browsers on Linux.
        {QStringLiteral("google-chrome"), QStringLiteral("Google Chrome")},
        {QStringLiteral("chromium"), QStringLiteral("Chromium")},
        {QStringLiteral("brave-browser"), QStringLiteral("Brave")},
        {QStringLiteral("microsoft-edge"), QStringLiteral("Microsoft Edge")},
        {QStringLiteral("com.microsoft.Edge"), QStringLiteral("Microsoft Edge")},
        {QStringLiteral("vivaldi-stable"), QStringLiteral("Vivaldi")},
    };
    return list;
}

namespace {
// The ids a sweep may spare: exactly 11 letters, digits, "_" or "-"; others are dropped.
QStringList validVideoIds(const QStringList &allowedVideos)
{
    static const QRegularExpression validId(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    QStringList ids;
    for (const QString &id : allowedVideos) {
        if (validId.match(id).hasMatch())
            ids.append(id);
    }
    return ids;
}
} // namespace

// Reads " 12 " as 12, and "12a", "-3" or an empty text as 0.
int AppBlockingManager::closedCount(const QString &text)
{
    // Spaces and tabs around it are the script's; anything else but digits is no count. A browser
    // can close only so many tabs in one sweep: a larger figure is held to the bound.
    qsizetype from = 0, to = text.size();
    while (from < to && (text.at(from) == QLatin1Char(' ') || text.at(from) == QLatin1Char('\t')))
        ++from;
    while (to > from && (text.at(to - 1) == QLatin1Char(' ') || text.at(to - 1) == QLatin1Char('\t')))
        --to;
    if (from == to)
        return 0;
    qint64 n = 0;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return 0;
        // Capping at each digit, not at the end, keeps a very long number from overflowing:
        // "99999" reaches 9999 and then stops at 10000.
        n = std::min<qint64>(n * 10 + (c - u'0'), maxClosedPerSweep);
    }
    return int(n);
}

AppBlockingManager::Sweep AppBlockingManager::parseReply(const QString &reply)
{
    Sweep sweep;
    static const QRegularExpression newline(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}\\x{85}]"));
    const QStringList pieces = reply.split(newline);
    if (pieces.isEmpty())
        return sweep;
    sweep.closed = closedCount(pieces.first());
    for (int i = 1; i < pieces.size(); ++i) {
        const QString url = pieces.at(i).trimmed();
        if (url.startsWith(QLatin1String("http")))
            sweep.youTubeURLs.append(url);
    }
    return sweep;
}

// Fills exactly one of sweep and error on each path; applySweepResults() depends on this when it
// reads the sweep without checking it.
AppBlockingManager::SweepResult AppBlockingManager::interpret(const ScriptResult &result, const Browser &browser)
{
    SweepResult out;
    if (result.failed) {
        const int code = result.errorNumber.value_or(0);
        const QString message = result.errorMessage.value_or(QStringLiteral("Unknown error"));
        // These two codes count as a sweep that closed nothing, so they neither replace the last
        // error nor mark the browser as denied.
        if (code == -600 || code == -609)
            out.sweep = Sweep{};
        else if (code == ScriptRunner::NotPermitted)
            out.error = BlockerError::automationDenied(browser.name);
        else
            out.error = BlockerError::scriptFailed(browser.name, code, message);
        return out;
    }
    // A success without any text is read as zero tabs closed.
    out.sweep = parseReply(result.stringValue.value_or(QStringLiteral("0")));
    return out;
}

ScriptRequest AppBlockingManager::sweepRequest(const Browser &browser, const QStringList &allowedVideos)
{
    return ScriptRequest::sweepTabs(browser.bundleID, DistractionRules::blockedDomains(), DistractionRules::allowedDomains(),
                                    validVideoIds(allowedVideos));
}

// Static, with the runner and the video list passed in, so that it can run on the lane without
// touching the manager's members.
AppBlockingManager::SweepResult AppBlockingManager::closeBlockedTabs(ScriptRunner *runner, const Browser &browser,
                                                                     const QStringList &allowedVideos)
{
    return interpret(runner->run(sweepRequest(browser, allowedVideos)), browser);
}

QString AppBlockingManager::hostOf(const QString &url)
{
    const QStringList parts = url.split(QStringLiteral("://"), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (parts.size() < 2)
        return {};
    QString h = parts.at(1).section(QLatin1Char('/'), 0, 0);
    h = h.section(QLatin1Char('@'), -1);
    return h.section(QLatin1Char(':'), 0, 0);
}

QString AppBlockingManager::videoIdOf(const QString &url)
{
    static const QStringList markers = {QStringLiteral("?v="),      QStringLiteral("&v="),     QStringLiteral("youtu.be/"),
                                        QStringLiteral("/shorts/"), QStringLiteral("/embed/"), QStringLiteral("/live/")};
    for (const QString &marker : markers) {
        if (!url.contains(marker, Qt::CaseInsensitive))
            continue;
        const QString rest = url.split(marker, Qt::KeepEmptyParts, Qt::CaseInsensitive).value(1);
        return rest.size() > 10 ? rest.left(11) : QString();
    }
    return {};
}

bool AppBlockingManager::matchesAny(const QString &host, const QStringList &domains)
{
    for (const QString &d : domains) {
        if (host.compare(d, Qt::CaseInsensitive) == 0 || host.endsWith(QLatin1Char('.') + d, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool AppBlockingManager::isBlockedAddress(const QString &url, const QStringList &allowedVideos)
{
    const QString h = hostOf(url);
    if (h.isEmpty())
        return false;
    // Allowed domains are tested first, so an allowed subdomain of a blocked domain stays open.
    if (matchesAny(h, DistractionRules::allowedDomains()))
        return false;
    // Only the first two blocked domains can be spared for an allowed video, so the order of that
    // list matters here.
    if (!allowedVideos.isEmpty() && matchesAny(h, DistractionRules::blockedDomains().mid(0, 2))) {
        const QString vid = videoIdOf(url);
        if (!vid.isEmpty() && allowedVideos.contains(vid, Qt::CaseInsensitive))
            return false;
    }
    return matchesAny(h, DistractionRules::blockedDomains());
}

void AppBlockingManager::sweepBrowserTabs(const QList<RunningApp> *apps)
{
    // One sweep at a time: if the browsers answer more slowly than the timer ticks, the extra
    // ticks are skipped instead of piling up on the lane.
    if (!m_isEnforcing || m_sweepInFlight)
        return;
    QSet<QString> running;
    for (const RunningApp &app : apps ? *apps : m_workspace->runningApplications())
        running.insert(app.bundleID);
    QList<Browser> targets;
    for (const Browser &b : browsers()) {
        // A browser that refused control is left out until start() clears the denied set.
        if (!m_deniedBrowsers.contains(b.name) && running.contains(b.bundleID))
            targets.append(b);
    }
    if (targets.isEmpty())
        return;
    m_sweepInFlight = true;
    // The work gets its own copies, so changes to the allowed videos during a sweep count from the
    // next one.
    const QStringList allowed = m_allowedVideoIDs;
    ScriptRunner *runner = m_scripts;
    m_scriptQueue->run(
        this,
        [runner, targets, allowed] {
            QList<QPair<Browser, SweepResult>> results;
            for (const Browser &b : targets)
                results.append({b, closeBlockedTabs(runner, b, allowed)});
            return results;
        },
        [this](const QList<QPair<Browser, SweepResult>> &results) { applySweepResults(results); });
}

void AppBlockingManager::applySweepResults(const QList<QPair<Browser, SweepResult>> &results)
{
    // Cleared before anything else, because tab sweeps stay blocked for as long as it is set.
    m_sweepInFlight = false;
    for (const auto &[browser, result] : results) {
        if (result.error) {
            // The signal is sent only when the browser is newly denied, though the last error is
            // updated either way.
            if (result.error->kind == BlockerError::Kind::AutomationDenied && !m_deniedBrowsers.contains(browser.name)) {
                m_deniedBrowsers.insert(browser.name);
                emit deniedBrowsersChanged();
            }
            setLastError(result.error);
            continue;
        }
        const Sweep &sweep = *result.sweep;
        if (sweep.closed > 0) {
            // Holds the total at the largest qint64 instead of overflowing. start() does not reset
            // it, so it runs on across sessions.
            m_closedTabCount = std::min(m_closedTabCount, std::numeric_limits<qint64>::max() - sweep.closed) + sweep.closed;
            emit closedTabCountChanged();
        }
        if (sweep.closed > 0)
            emit distractionsBlocked(sweep.closed);
        // Only the first video address per browser is announced, even if the sweep closed several.
        if (!sweep.youTubeURLs.isEmpty())
            emit youTubeBlocked(sweep.youTubeURLs.first());
    }
}
