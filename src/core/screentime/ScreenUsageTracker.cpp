#include "ScreenUsageTracker.h"
#include "platform/Installed.h"

#include "account/AccountScope.h"
#include "account/CurrentAccount.h"
#include "foundation/Clock.h"
#include "foundation/DataFolder.h"
#include "foundation/JsonFile.h"
#include "foundation/Preferences.h"
#include "platform/Worker.h"
#include "platform/AtomicFile.h"
#include "platform/InputState.h"
#include "platform/ScriptRunner.h"
#include "platform/SessionEvents.h"
#include "platform/Workspace.h"
#include "shield/DistractionRules.h"
#include "foundation/LogCategories.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>

#include <utility>

namespace {
ScreenUsageTracker *g_shared = nullptr;

constexpr qint64 kMsPerHour = 3600 * 1000;
} // namespace

ScreenUsageTracker::ScreenUsageTracker(const Environment &env, QObject *parent)
    : QObject(parent),
      m_env(env),
      m_zone(env.zone               ? *env.zone
                 : env.systemZoneId ? QTimeZone(env.systemZoneId())
                                    : QTimeZone::systemTimeZone()),
      m_scriptQueue(env.worker)
{
    m_tracksWebsites = preferences()->boolValue(kTracksWebsitesKey, false);
    m_lastFlush = nowUtc();
    m_lastSave = m_lastFlush;
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ScreenUsageTracker::tick);
}

ScreenUsageTracker::~ScreenUsageTracker()
{
    // A read under way uses the runner and the workspace, which may go with this tracker.
    m_scriptQueue->finish("ScreenUsageTracker");
    if (m_resting)
        input()->stopWatchingForInput();
    if (m_observerToken)
        workspace()->removeObserver(m_observerToken);
    // The days habits read are this tracker's while it is the shared one.
    if (g_shared == this)
        setShared(nullptr);
}

ScreenUsageTracker *ScreenUsageTracker::shared()
{
    return installedInstance(g_shared, "ScreenUsageTracker");
}

void ScreenUsageTracker::setShared(ScreenUsageTracker *instance)
{
    g_shared = instance;
}

Clock *ScreenUsageTracker::clock() const
{
    return m_env.clock;
}
Workspace *ScreenUsageTracker::workspace() const
{
    return m_env.workspace;
}
InputState *ScreenUsageTracker::input() const
{
    return m_env.input;
}
SessionEvents *ScreenUsageTracker::session() const
{
    return m_env.session;
}
ScriptRunner *ScreenUsageTracker::scripts() const
{
    return m_env.scripts;
}
Preferences *ScreenUsageTracker::preferences() const
{
    return m_env.preferences;
}

QDateTime ScreenUsageTracker::nowUtc() const
{
    // Sums and comparisons of local times ask the C library for the zone (a file check) each
    // time; in UTC they are plain arithmetic. The wall clock is read in UTC straight away.
    Clock *c = clock();
    return c == Clock::system() ? QDateTime::currentDateTimeUtc() : c->now().toUTC();
}

// --- Start and observers

void ScreenUsageTracker::start()
{
    if (m_started)
        return;
    m_started = true;
    m_lastFlush = nowUtc();
    adoptFrontApp(workspace()->frontmostApplication());

    QPointer<ScreenUsageTracker> self(this);
    m_observerToken = workspace()->addObserver(Workspace::Event::Activated, [self](const std::optional<RunningApp> &app) {
        if (!self)
            return;
        self->flush();
        self->adoptFrontApp(app);
    });
    session()->watchSessionChanges([self](SessionEvents::SessionChange change) {
        if (self)
            self->onSessionChange(int(change));
    });
    // Without idle time (no X server, as under Wayland) nothing can be measured, and no timer
    // runs for it.
    if (input()->isAvailable())
        m_timer.start();
    else
        qCWarning(lcScreenTime, "ScreenUsageTracker: idle time cannot be read on this desktop; screen time is not measured");
    emit started();
}

void ScreenUsageTracker::onSessionChange(int change)
{
    using C = SessionEvents::SessionChange;
    switch (C(change)) {
    case C::Locked:
        changeState(Flag::Locked, true);
        break;
    case C::Unlocked:
        changeState(Flag::Locked, false);
        break;
    case C::WillSleep:
    case C::ScreensOff:
        changeState(Flag::Asleep, true);
        break;
    case C::DidWake:
    case C::ScreensOn:
        changeState(Flag::Asleep, false);
        break;
    case C::ResignedActive:
        changeState(Flag::Inactive, true);
        break;
    case C::BecameActive:
        changeState(Flag::Inactive, false);
        break;
    }
}

void ScreenUsageTracker::changeState(Flag flag, bool on)
{
    // The time up to the change counts under the old state.
    flush();
    switch (flag) {
    case Flag::Locked:
        m_screenLocked = on;
        break;
    case Flag::Asleep:
        m_screenAsleep = on;
        break;
    case Flag::Inactive:
        m_sessionInactive = on;
        break;
    }
    m_lastFlush = nowUtc();
    updatePaused(idleSeconds());
}

void ScreenUsageTracker::applicationWillTerminate()
{
    flush();
    save();
}

bool ScreenUsageTracker::saveAgain(const QString &path)
{
    if (path.isEmpty() || storeURL() != path)
        return false;
    if (!m_dirty) {
        // Nothing is waiting for the file (its history was cleared since): it is as wanted.
        emit saveFinished(path, {});
        return true;
    }
    save();
    return true;
}

void ScreenUsageTracker::adoptFrontApp(const std::optional<RunningApp> &app)
{
    if (!app)
        return;
    // Tray agents, background processes and Sarvel's own panels never take the front: the time
    // (and the site) stays with the application beneath. Its front tab is not read meanwhile:
    // the browser is not what has the focus, so what it says of its front tab is not the site
    // beneath the panel.
    if (app->policy != RunningApp::Policy::Regular) {
        if (!m_frontCovered) {
            m_frontCovered = true;
            ++m_siteGeneration; // a read still under way may have met the panel
        }
        return;
    }
    const bool uncovered = std::exchange(m_frontCovered, false);
    const std::optional<QString> id = app->bundleID.isEmpty() ? std::nullopt : std::optional<QString>(app->bundleID);
    // The application a panel covered, back in front: its site stays until the read says.
    const bool same = uncovered && id && id == m_frontBundleID;
    m_frontBundleID = id;
    m_frontName = !app->localizedName.isEmpty() ? app->localizedName
        : !app->bundleID.isEmpty()              ? app->bundleID
                                                : QStringLiteral("Unknown");
    m_frontCategoryType = app->category.isEmpty() ? std::nullopt : std::optional<QString>(app->category);
    if (!same)
        m_frontDomain.reset();
    refreshDomain();
}

// --- Sampling

double ScreenUsageTracker::idleSeconds()
{
    const auto idle = input()->secondsSinceLastInput();
    return idle ? qMax(0.0, *idle) : 0.0;
}

void ScreenUsageTracker::setIsPaused(bool paused)
{
    if (m_isPaused == paused)
        return;
    m_isPaused = paused;
    emit isPausedChanged();
}

void ScreenUsageTracker::updatePaused(double idle)
{
    setIsPaused(m_screenLocked || m_screenAsleep || m_sessionInactive || idle > kIdleLimit);
}

void ScreenUsageTracker::tick()
{
    followZone();
    flush();
    if (++m_ticksSinceDomainRefresh >= kDomainRefreshTicks) {
        m_ticksSinceDomainRefresh = 0;
        refreshDomain();
    }
    // The flush has just set the last flush to now.
    if (m_lastSave.msecsTo(m_lastFlush) > qint64(kSaveInterval * 1000))
        save();
    if (m_sampleIdle > kIdleLimit)
        rest();
}

void ScreenUsageTracker::rest()
{
    // Past the idle limit a sample counts nothing; it only waits to see the user back, and a
    // watch of the input can do that without waking the process every second.
    if (m_resting || m_watchRefused || !m_timer.isActive())
        return;
    m_resting = true;
    m_timer.stop();
    QPointer<ScreenUsageTracker> self(this);
    if (!input()->watchForInput([self] {
            if (self)
                self->onInputWatched();
        })) {
        m_watchRefused = true;
        m_resting = false;
        m_timer.start();
    }
}

void ScreenUsageTracker::onInputWatched()
{
    if (!m_resting)
        return;
    flush();
    // Told of input the idle time does not show (or the watch broke down): the samples go on
    // and decide.
    if (m_resting) {
        m_resting = false;
        m_timer.start();
    }
}

void ScreenUsageTracker::resume(const QDateTime &now, double idle)
{
    m_resting = false;
    input()->stopWatchingForInput();
    // The rest was idle time: counting starts again at the input that ended it, also when an
    // activation or a session change is heard before the watch reports.
    const QDateTime back = now.addMSecs(-qint64(idle * 1000));
    if (back > m_lastFlush)
        m_lastFlush = back;
    m_timer.start();
}

void ScreenUsageTracker::flush()
{
    const QDateTime now = nowUtc();
    // One read of the idle time serves the pause state and the end of the counted span.
    const double idle = idleSeconds();
    m_sampleIdle = idle;
    if (m_resting && idle <= kIdleLimit)
        resume(now, idle);
    updatePaused(idle);
    if (m_screenLocked || m_screenAsleep || m_sessionInactive || !m_frontBundleID) {
        m_lastFlush = now;
        return;
    }
    const QDateTime activeEnd = now.addMSecs(qint64((kIdleLimit - idle) * 1000));
    const QDateTime end = activeEnd < now ? activeEnd : now;
    const QDateTime gapStart = end.addMSecs(-qint64(kMaxGap * 1000));
    const QDateTime start = gapStart >= m_lastFlush ? gapStart : m_lastFlush;
    if (end > start) {
        std::optional<QString> domain;
        Category category;
        if (UsageCategories::browser(*m_frontBundleID)) {
            domain = m_frontDomain;
            const auto listed = domain ? UsageCategories::categoryForDomain(*domain) : std::nullopt;
            category = listed.value_or(Category::Web);
        } else {
            category = appCategory(*m_frontBundleID);
        }
        record(start, end, *m_frontBundleID, m_frontName, domain, category);
    }
    m_lastFlush = now;
}

void ScreenUsageTracker::record(const QDateTime &from, const QDateTime &to, const QString &bundleID, const QString &name,
                                const std::optional<QString> &domain, Category category)
{
    const QString categoryKey = UsageCategories::rawValue(category);
    qint64 cursor = from.toMSecsSinceEpoch();
    const qint64 last = to.toMSecsSinceEpoch();
    while (cursor < last) {
        const LocalHour &hour = localHour(cursor);
        const qint64 segmentEnd = qMin(hour.end, last);
        const double seconds = double(segmentEnd - cursor) / 1000.0;
        const int h = hour.hour;

        // Changed in place: a copy of the day would copy all its tables every second.
        DayUsage &day = m_days[hour.dayKey];
        AppUsage &app = day.apps[bundleID];
        app.seconds += seconds;
        app.name = name;
        if (domain)
            day.sites[*domain] += seconds;
        day.categories[categoryKey] += seconds;
        day.hourly[h] += seconds;
        if (category == Category::Social)
            day.hourlySocial[h] += seconds;
        m_dirty = true;
        emit daysChanged();
        cursor = segmentEnd;
    }
}

const ScreenUsageTracker::LocalHour &ScreenUsageTracker::localHour(qint64 msecs)
{
    // Samples come a second apart, so one reading of the zone serves an hour of them.
    if (msecs >= m_hour.from && msecs < m_hour.end && !m_hour.dayKey.isEmpty())
        return m_hour;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs, m_zone);
    const QTime t = local.time();
    // The next start of a local hour; every real zone changes its offset on a boundary.
    const qint64 hourStart = msecs - (qint64(t.minute()) * 60000 + qint64(t.second()) * 1000 + t.msec());
    m_hour.from = msecs;
    m_hour.end = hourStart + kMsPerHour;
    m_hour.hour = t.hour();
    m_hour.dayKey = local.date().toString(QStringLiteral("yyyy-MM-dd"));
    return m_hour;
}

void ScreenUsageTracker::followZone()
{
    if (m_env.zone)
        return;
    // The zone's name only: a few file checks, no rules read unless it changed.
    const QByteArray id = m_env.systemZoneId ? m_env.systemZoneId() : QTimeZone::systemTimeZoneId();
    if (id.isEmpty() || id == m_zone.id() || id == std::exchange(m_seenZoneId, id))
        return;
    const QTimeZone next(id);
    if (!next.isValid())
        return;
    flush();
    m_zone = next;
    m_hour = LocalHour();
    // Today may be another day now.
    emit daysChanged();
}

// --- File

QString ScreenUsageTracker::storeURL() const
{
    if (!m_loadedSuffix || m_loadedSuffix->isEmpty())
        return {};
    return DataFolder::file(QStringLiteral("screen-usage") + *m_loadedSuffix + QStringLiteral(".json"));
}

QString ScreenUsageTracker::dayKey(const QDateTime &t) const
{
    return t.toTimeZone(m_zone).date().toString(QStringLiteral("yyyy-MM-dd"));
}

void ScreenUsageTracker::save()
{
    const QDateTime now = clock()->now();
    // A failed or impossible save is tried again only a minute later.
    m_lastSave = now.toUTC();
    const QString path = storeURL();
    // Nothing measured since the last write: the file already holds it.
    if (path.isEmpty() || !m_dirty)
        return;
    const QString cutoff = now.toTimeZone(m_zone).date().addDays(-kRetentionDays).toString(QStringLiteral("yyyy-MM-dd"));
    QMap<QString, DayUsage> kept;
    for (auto it = m_days.begin(); it != m_days.end(); ++it) {
        if (it.key() >= cutoff)
            kept.insert(it.key(), it.value());
    }
    if (kept.size() != m_days.size()) {
        m_days = kept;
        emit daysChanged();
    }
    QJsonObject root;
    for (auto it = m_days.begin(); it != m_days.end(); ++it)
        root.insert(it.key(), it->toJson());
    QString error;
    if (!AtomicFile::writePrivate(path, QJsonDocument(root).toJson(QJsonDocument::Compact), &error)) {
        qCWarning(lcScreenTime, "ScreenUsageTracker: couldn't save usage: %s", qPrintable(error));
        emit saveFinished(path, error);
        return;
    }
    m_dirty = false;
    emit saveFinished(path, {});
}

void ScreenUsageTracker::activateAccount()
{
    // The loaded account's time goes to its own file first, also when it is activated again:
    // reading its file back must not drop what was measured since the last save.
    if (!storeURL().isEmpty())
        save();
    const QString suffix = m_env.account->suffix();
    AccountScope::adoptLegacyFile(*m_env.account, QStringLiteral("screen-usage.json"),
                                  QStringLiteral("screen-usage") + suffix + QStringLiteral(".json"));
    m_loadedSuffix = suffix;
    m_dirty = false;
    setDays({});

    const QString path = storeURL();
    if (path.isEmpty())
        return;
    const JsonFile::ReadResult r = JsonFile::read(path);
    if (r.status != JsonFile::ReadStatus::Ok)
        return;
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.bytes, &parseError);
    QMap<QString, DayUsage> loaded;
    bool decoded = parseError.error == QJsonParseError::NoError && doc.isObject();
    if (decoded) {
        const QJsonObject root = doc.object();
        for (auto it = root.begin(); it != root.end() && decoded; ++it) {
            const auto day = it.value().isObject() ? DayUsage::fromJson(it.value().toObject()) : std::nullopt;
            if (day)
                loaded.insert(it.key(), *day);
            else
                decoded = false;
        }
    }
    if (!decoded) {
        // Kept beside its place, so the next save cannot destroy what was there.
        const QString aside = JsonFile::setAsideUnreadable(path);
        qCWarning(lcScreenTime, "ScreenUsageTracker: the usage file could not be read; set aside as %s", qPrintable(aside));
        return;
    }
    setDays(loaded);
}

void ScreenUsageTracker::deactivate()
{
    m_loadedSuffix.reset();
    m_dirty = false;
    setDays({});
}

void ScreenUsageTracker::setDays(const QMap<QString, DayUsage> &days)
{
    if (days.isEmpty() && m_days.isEmpty())
        return;
    m_days = days;
    emit daysChanged();
}

ScreenUsageTracker::DayUsage ScreenUsageTracker::usage(int daysBack) const
{
    const QDate day = clock()->now().toTimeZone(m_zone).date().addDays(-daysBack);
    return m_days.value(day.toString(QStringLiteral("yyyy-MM-dd")));
}

void ScreenUsageTracker::clearHistory()
{
    setDays({});
    m_dirty = false;
    const QString path = storeURL();
    if (path.isEmpty())
        return;
    QFile::remove(path);
    // A save of the file that failed before has nothing left to write.
    emit saveFinished(path, {});
}

// --- Sites

void ScreenUsageTracker::enableWebsiteTracking()
{
    if (!m_tracksWebsites) {
        m_tracksWebsites = true;
        emit tracksWebsitesChanged();
    }
    if (!m_blockedBrowsers.isEmpty()) {
        m_blockedBrowsers.clear();
        emit blockedBrowsersChanged();
    }
    ++m_siteGeneration;
    preferences()->setValue(kTracksWebsitesKey, true);
    refreshDomain();
}

void ScreenUsageTracker::disableWebsiteTracking()
{
    if (m_tracksWebsites) {
        m_tracksWebsites = false;
        emit tracksWebsitesChanged();
    }
    m_frontDomain.reset();
    ++m_siteGeneration;
    preferences()->setValue(kTracksWebsitesKey, false);
}

QStringList ScreenUsageTracker::blockedBrowserList() const
{
    QStringList names(m_blockedBrowsers.begin(), m_blockedBrowsers.end());
    names.sort();
    return names;
}

void ScreenUsageTracker::refreshDomain()
{
    if (!m_tracksWebsites || !m_frontBundleID || m_frontCovered)
        return;
    const auto browser = UsageCategories::browser(*m_frontBundleID);
    if (!browser || m_blockedBrowsers.contains(browser->name))
        return;
    const QString sentTo = *m_frontBundleID;
    const ScriptRequest request = ScriptRequest::frontTabURL(sentTo);
    ScriptRunner *runner = scripts();
    Workspace *ws = workspace();
    const bool titles = ws->canReadWindowTitles();
    const UsageCategories::Browser target = *browser;
    const int generation = m_siteGeneration;
    struct Reply
    {
        std::optional<QString> text;
        std::optional<int> error;
    };
    m_scriptQueue->run(
        this,
        [runner, ws, titles, request, target] {
            const ScriptResult r = runner->run(request);
            Reply reply{r.stringValue, r.failed ? r.errorNumber : std::nullopt};
            // No browser here takes the script; the title of its active window stands in.
            if (r.failed && titles) {
                reply.text = UsageCategories::replyFromWindowTitle(ws->activeWindowTitle(), target);
                reply.error.reset();
            }
            return reply;
        },
        [this, sentTo, target, generation](const Reply &reply) {
            const std::optional<QString> &text = reply.text;
            const std::optional<int> &error = reply.error;
            // A reply for a browser no longer in front is dropped, and so is one asked before
            // site counting was switched off (or off and on again).
            if (m_frontBundleID != sentTo || generation != m_siteGeneration || !m_tracksWebsites)
                return;
            if (error == ScriptRunner::NotPermitted) {
                m_blockedBrowsers.insert(target.name);
                emit blockedBrowsersChanged();
                return;
            }
            const auto domain = text ? UsageCategories::domainOfAddress(*text) : std::nullopt;
            if (domain == m_frontDomain)
                return;
            // The time so far belongs to the site shown until now.
            flush();
            m_frontDomain = domain;
        });
}

// --- Categories

ScreenUsageTracker::Category ScreenUsageTracker::appCategory(const QString &bundleID)
{
    const auto cached = m_categoryCache.constFind(bundleID);
    if (cached != m_categoryCache.constEnd())
        return *cached;
    Category category;
    if (const auto fixed = UsageCategories::overrideCategory(bundleID))
        category = *fixed;
    else if (bundleID == DistractionRules::ownBundleID())
        category = Category::Productivity;
    else if (m_frontBundleID == bundleID)
        category = UsageCategories::categoryForAppStoreType(m_frontCategoryType);
    else if (const auto entry = m_entryCategories.constFind(bundleID); entry != m_entryCategories.constEnd())
        // Not in front in this run: its installed entry tells.
        category = UsageCategories::categoryForAppStoreType(entry->isEmpty() ? std::nullopt : std::optional<QString>(*entry));
    else
        return Category::Other; // neither seen in front nor read from the entries yet: asked again later
    m_categoryCache.insert(bundleID, category);
    return category;
}

ScreenUsageTracker::Category ScreenUsageTracker::categoryForApp(const QString &bundleID)
{
    if (UsageCategories::browser(bundleID))
        return Category::Web;
    return appCategory(bundleID);
}

bool ScreenUsageTracker::isListable(const QString &bundleID) const
{
    return !m_hiddenApps.contains(bundleID);
}

void ScreenUsageTracker::loadListability()
{
    // Installed applications change rarely; one reading per run serves every page shown.
    if (m_listabilityLoaded)
        return;
    m_listabilityLoaded = true;
    Workspace *ws = workspace();
    struct Listing
    {
        QStringList hidden;
        QHash<QString, QString> paths, categories;
    };
    m_scriptQueue->run(
        this,
        [ws] {
            Listing listing{ws->hiddenApplicationIDs(), {}, {}};
            for (const InstalledAppEntry &e : ws->installedApplications()) {
                listing.paths.insert(e.bundleID, e.path);
                listing.categories.insert(e.bundleID, e.category);
            }
            return listing;
        },
        [this](const Listing &listing) {
            m_hiddenApps = QSet<QString>(listing.hidden.begin(), listing.hidden.end());
            m_entryPaths = listing.paths;
            m_entryCategories = listing.categories;
            emit listableChanged();
        });
}

QString ScreenUsageTracker::iconSource(const QString &bundleID) const
{
    const QString path = m_entryPaths.value(bundleID);
    if (path.isEmpty())
        return QStringLiteral("image://appicon/generic");
    // The path travels as one percent-encoded segment so that its slashes survive.
    return QStringLiteral("image://appicon/entry/") + QString::fromLatin1(QUrl::toPercentEncoding(path));
}

QDate ScreenUsageTracker::today() const
{
    return clock()->now().toTimeZone(m_zone).date();
}
