#include "NowPlayingService.h"
#include "platform/Installed.h"

#include "account/AccountScope.h"
#include "account/CurrentAccount.h"
#include "foundation/Clock.h"
#include "foundation/DesktopIdAliases.h"
#include "foundation/Preferences.h"
#include "platform/Worker.h"
#include "platform/MediaPlayers.h"
#include "platform/ScriptRunner.h"
#include "screentime/UsageCategories.h"

#include <QCoreApplication>
#include <QMutex>
#include <QWaitCondition>
#include <QThread>
#include <QVariantMap>
#include <cmath>

namespace {
NowPlayingService *g_shared = nullptr;

using Player = NowPlayingService::Player;

constexpr double kLowerFactor = 0.25;
constexpr double kFadeDown = 0.5;
constexpr double kFadeUp = 0.8;
constexpr int kPutBackWaitMs = 1500;

// MPRIS volume (0 to 1) as the players' 0 to 100 level.
std::optional<int> level(const std::optional<double> &volume)
{
    if (!volume || !std::isfinite(*volume))
        return std::nullopt;
    return int(std::lround(std::clamp(*volume, 0.0, 1.0) * 100.0));
}

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString methodFor(const QString &command)
{
    if (command == QLatin1String("playpause"))
        return QStringLiteral("PlayPause");
    if (command == QLatin1String("next track"))
        return QStringLiteral("Next");
    if (command == QLatin1String("previous track"))
        return QStringLiteral("Previous");
    return {};
}
} // namespace

// Between the queue, which owns the ledger, and the main thread, which owns the preferences.
struct NowPlayingService::LedgerBox
{
    QMutex mutex;
    QWaitCondition changed;
    std::optional<QVariant> pending; // the newest ledger not yet written
    quint64 handed = 0; // ledgers handed over so far
    quint64 written = 0; // of them, written
    int busy = 0; // work started and not finished
    bool closing = false;
};

NowPlayingService::NowPlayingService(const Environment &env, QObject *parent)
    : QObject(parent),
      m_env(env),
      m_box(std::make_shared<LedgerBox>()),
      // One lane: every call to a player runs after the one before, in the order asked.
      m_queue(env.worker)
{
    m_lastPoll = clock()->now();
    m_lastSave = m_lastPoll;
    for (Player p : allPlayers())
        m_access.insert(p, Access::NotRunning);
    m_timer.setInterval(2000);
    QObject::connect(&m_timer, &QTimer::timeout, this, &NowPlayingService::poll);
}

NowPlayingService::~NowPlayingService()
{
    {
        // Work waiting for a ledger to be written gives up; work not started never starts, so
        // what it would have put back stays on record for the next start.
        QMutexLocker lock(&m_box->mutex);
        m_box->closing = true;
        m_box->changed.wakeAll();
    }
    m_queue->finish("NowPlayingService");
    writeLedger();
    if (g_shared == this)
        g_shared = nullptr;
}

NowPlayingService *NowPlayingService::shared()
{
    return installedInstance(g_shared, "NowPlayingService");
}

void NowPlayingService::setShared(NowPlayingService *instance)
{
    g_shared = instance;
}

Clock *NowPlayingService::clock() const
{
    return m_env.clock;
}
MediaPlayers *NowPlayingService::media() const
{
    return m_env.players;
}
Preferences *NowPlayingService::preferences() const
{
    return m_env.preferences;
}

const QList<Player> &NowPlayingService::allPlayers()
{
    static const QList<Player> all = {Player::Spotify, Player::Music, Player::Safari, Player::Chrome,
                                      Player::Chromium, Player::Arc,  Player::Brave,  Player::Edge,
                                      Player::Comet,    Player::Vivaldi, Player::Browser};
    return all;
}

QString NowPlayingService::rawValue(Player p)
{
    switch (p) {
    case Player::Spotify:
        return QStringLiteral("com.spotify.client");
    case Player::Music:
        return QStringLiteral("com.apple.Music");
    case Player::Safari:
        return QStringLiteral("com.apple.Safari");
    case Player::Chrome:
        return QStringLiteral("com.google.Chrome");
    case Player::Chromium:
        return QStringLiteral("org.chromium.Chromium");
    case Player::Arc:
        return QStringLiteral("company.thebrowser.Browser");
    case Player::Brave:
        return QStringLiteral("com.brave.Browser");
    case Player::Edge:
        return QStringLiteral("com.microsoft.edgemac");
    case Player::Comet:
        return QStringLiteral("ai.perplexity.comet");
    case Player::Vivaldi:
        return QStringLiteral("com.vivaldi.Vivaldi");
    case Player::Browser:
        return QStringLiteral("browser");
    }
    return {};
}

QString NowPlayingService::extensionId(Player p)
{
    switch (p) {
    case Player::Chrome:
        return QStringLiteral("google-chrome");
    case Player::Chromium:
        return QStringLiteral("chromium");
    case Player::Brave:
        return QStringLiteral("brave-browser");
    case Player::Edge:
        return QStringLiteral("microsoft-edge");
    case Player::Vivaldi:
        return QStringLiteral("vivaldi-stable");
    default:
        return {};
    }
}

std::optional<NowPlayingText::TabReply> NowPlayingService::runInMediaTabs(ScriptRunner *scripts, Player p,
                                                                          ScriptRequest::MediaFn fn, double factor, int ms)
{
    const QString id = extensionId(p);
    if (!scripts || id.isEmpty() || scripts->automationPermission(id, true, true) != 0)
        return std::nullopt;
    const ScriptResult r = scripts->run(NowPlayingText::mediaTabsRequest(id, fn, factor, ms));
    if (r.failed)
        return std::nullopt;
    return NowPlayingText::parseTabReply(r.stringValue);
}

std::optional<Player> NowPlayingService::fromRawValue(const QString &raw)
{
    for (Player p : allPlayers()) {
        if (rawValue(p) == raw)
            return p;
    }
    return std::nullopt;
}

std::optional<Player> NowPlayingService::knownPlayer(const QString &desktopEntry)
{
    if (desktopEntry.isEmpty())
        return std::nullopt;
    const QString id = DesktopIdAliases::canonical(desktopEntry);
    if (id == rawValue(Player::Spotify))
        return Player::Spotify;
    if (!UsageCategories::browser(desktopEntry))
        return std::nullopt;
    for (Player p : allPlayers()) {
        if (isBrowser(p) && rawValue(p) == id)
            return p;
    }
    return Player::Browser;
}

bool NowPlayingService::needsConsent() const
{
    for (Player player : {Player::Spotify, Player::Music}) {
        if (m_access.value(player, Access::NotRunning) == Access::NeedsConsent)
            return true;
    }
    return false;
}

QList<Player> NowPlayingService::deniedPlayers() const
{
    QList<Player> denied;
    for (auto it = m_access.begin(); it != m_access.end(); ++it) {
        if (!isBrowser(it.key()) && it.value() == Access::Denied)
            denied.append(it.key());
    }
    return denied;
}

QList<Player> NowPlayingService::runningBrowsers() const
{
    QList<Player> out;
    for (Player p : allPlayers()) {
        if (isBrowser(p) && m_playerOf.values().contains(p))
            out.append(p);
    }
    return out;
}

void NowPlayingService::setTrack(const std::optional<Track> &track)
{
    if (m_track == track)
        return;
    m_track = track;
    emit trackChanged();
}

void NowPlayingService::setAccess(const QMap<Player, Access> &access)
{
    if (m_access == access)
        return;
    m_access = access;
    emit accessChanged();
}

void NowPlayingService::setRunningPlayers(const QList<Player> &players)
{
    if (m_runningPlayers == players)
        return;
    m_runningPlayers = players;
    emit runningPlayersChanged();
}

// --- Start and polling

void NowPlayingService::start()
{
    if (m_started)
        return;
    m_started = true;
    // Media left lowered by a run that ended without putting it back: the queue's first work.
    if (preferences()->contains(kDuckedKey)) {
        const QVariant stored = preferences()->value(kDuckedKey);
        startWork([this, stored] {
            m_ledger = DuckLedger::fromValue(stored);
            putBack(false);
        });
    }
    media()->watchPlayers([this] { playersChanged(); });
    playersChanged();
    emit started();
}

void NowPlayingService::playersChanged()
{
    // Nothing is asked while no player is there; the poll's answer decides whether the timer runs.
    if (media()->playerNames().isEmpty()) {
        m_timer.stop();
        if (m_track || !m_playerOf.isEmpty())
            pollAfterChange(); // publishes that nothing plays
        return;
    }
    pollAfterChange();
}

void NowPlayingService::pollAfterChange()
{
    m_readBrowsersNext = true;
    if (m_pollInFlight) {
        m_pollAgain = true;
        return;
    }
    poll();
}

QHash<QString, Player> NowPlayingService::resolve(MediaPlayers *media, const QStringList &names)
{
    QHash<QString, Player> out;
    bool haveMusic = false;
    for (const QString &name : names) {
        const auto state = media->read(name);
        if (!state)
            continue;
        if (const auto known = knownPlayer(state->desktopEntry)) {
            if (*known == Player::Spotify && out.values().contains(Player::Spotify))
                continue;
            out.insert(name, *known);
        } else if (!haveMusic) {
            // The first other player stands for the music player.
            haveMusic = true;
            out.insert(name, Player::Music);
        }
    }
    return out;
}

NowPlayingService::PollResult NowPlayingService::readPlayers(MediaPlayers *media, ScriptRunner *scripts, const QStringList &names,
                                                             bool readBrowsers)
{
    PollResult r;
    for (Player p : allPlayers())
        r.access.insert(p, Access::NotRunning);
    if (readBrowsers)
        r.browserTracks = QList<Track>();
    QList<std::pair<Player, MediaPlayerState>> states;
    bool haveMusic = false, haveSpotify = false;
    for (const QString &name : names) {
        const auto state = media->read(name);
        if (!state)
            continue;
        Player p;
        if (const auto known = knownPlayer(state->desktopEntry)) {
            p = *known;
            if (p == Player::Spotify && std::exchange(haveSpotify, true))
                continue;
        } else if (!std::exchange(haveMusic, true)) {
            p = Player::Music;
        } else {
            continue;
        }
        r.playerOf.insert(name, p);
        r.access.insert(p, Access::Granted);
        // A browser that can have the Sarvel extension is ready only with it connected; its
        // playing tabs still show through the desktop's media controls meanwhile.
        if (scripts && !extensionId(p).isEmpty()) {
            const int code = scripts->automationPermission(extensionId(p), true, true);
            r.access.insert(p,
                            code == 0                                ? Access::Granted
                                : code == ScriptRunner::NotPermitted ? Access::Denied
                                                                     : Access::NeedsConsent);
        }
        if (p == Player::Browser && !r.otherBrowserEntries.contains(state->desktopEntry))
            r.otherBrowserEntries.append(state->desktopEntry);
        states.append({p, *state});
    }
    // Players in their fixed order, browsers after them.
    QSet<Player> readByExtension;
    for (Player p : allPlayers()) {
        for (const auto &[player, s] : std::as_const(states)) {
            if (player != p)
                continue;
            if (!isBrowser(p)) {
                const QString reply = s.status == QLatin1String("Stopped")
                    ? QStringLiteral("stopped")
                    : QStringList{s.status.toLower(), oneLine(s.title), oneLine(s.artist)}.join(QLatin1Char('\n')) +
                        (p == Player::Spotify ? QStringLiteral("\n") + oneLine(s.artUrl) : QString());
                if (const auto t = NowPlayingText::parsePlayerReply(reply))
                    r.playerTracks.append(Track{t->title, t->artist, t->isPlaying, t->artworkURL, p});
            } else if (readBrowsers && scripts && !extensionId(p).isEmpty() && r.access.value(p) == Access::Granted) {
                // Its tabs, all profiles, once per browser: what their pages say plays.
                if (readByExtension.contains(p))
                    continue;
                readByExtension.insert(p);
                const auto reply = runInMediaTabs(scripts, p, ScriptRequest::MediaFn::Read);
                for (const QString &line : reply ? reply->lines : QStringList()) {
                    if (const auto t = NowPlayingText::parseReaderLine(line))
                        r.browserTracks->append(Track{t->title, t->artist, true, t->artworkURL, p});
                }
            } else if (readBrowsers) {
                const QString line = NowPlayingText::readerLine(s.title, s.artist, s.status == QLatin1String("Playing"), s.artUrl);
                if (const auto t = NowPlayingText::parseReaderLine(line))
                    r.browserTracks->append(Track{t->title, t->artist, true, t->artworkURL, p});
            }
        }
    }
    return r;
}

void NowPlayingService::poll()
{
    if (m_pollInFlight)
        return;
    m_pollInFlight = true;
    const QStringList names = media()->playerNames();
    ++m_pollCount;
    const bool told = std::exchange(m_readBrowsersNext, false);
    const bool readBrowsers = told || m_pollCount % 3 == 1;
    MediaPlayers *players = media();
    ScriptRunner *scripts = m_env.scripts;
    startWork([players, scripts, names, readBrowsers] { return readPlayers(players, scripts, names, readBrowsers); },
              [this](const PollResult &result) { applyPoll(result); });
}

void NowPlayingService::applyPoll(const PollResult &result)
{
    m_pollInFlight = false;
    const QList<Player> browsersBefore = runningBrowsers();
    m_playerOf = result.playerOf;
    setAccess(result.access);
    if (runningBrowsers() != browsersBefore || m_otherBrowserEntries != result.otherBrowserEntries) {
        m_otherBrowserEntries = result.otherBrowserEntries;
        emit runningBrowsersChanged();
    }
    QList<Player> running;
    for (Player p : {Player::Spotify, Player::Music}) {
        if (m_playerOf.values().contains(p))
            running.append(p);
    }
    setRunningPlayers(running);
    if (result.browserTracks)
        m_browserTracks = *result.browserTracks;
    const QList<Track> candidates = result.playerTracks + m_browserTracks;
    std::optional<Track> chosen;
    for (const Track &t : candidates) {
        if (t.isPlaying) {
            chosen = t;
            break;
        }
    }
    const bool playing = chosen.has_value();
    if (!chosen && !candidates.isEmpty())
        chosen = candidates.first();
    update(withMusicArtwork(chosen));
    // Only a playing track changes by itself (its listening time); anything else is told.
    if (playing && !m_timer.isActive())
        m_timer.start();
    else if (!playing)
        m_timer.stop();
    if (std::exchange(m_pollAgain, false))
        poll();
}

void NowPlayingService::update(const std::optional<Track> &chosen)
{
    const QDateTime now = clock()->now();
    const double elapsed = double(m_lastPoll.msecsTo(now)) / 1000.0;
    m_lastPoll = now;
    // The song shown until now is credited with the time since the last poll.
    if (m_track && m_track->isPlaying && !isBrowser(m_track->player) && elapsed > 0) {
        const double credit = std::min(elapsed, NowPlayingText::kMaxCredit);
        m_listen[m_track->key()] += credit;
        if (m_timerActive)
            m_focusListen[m_track->key()] += credit;
    }
    setTrack(chosen);
    if (m_lastSave.msecsTo(now) > 30000)
        saveCounters();
}

std::optional<NowPlayingService::Track> NowPlayingService::withMusicArtwork(const std::optional<Track> &track)
{
    if (!track || track->player != Player::Music)
        return track;
    const QString key = track->key();
    if (m_musicArtwork && m_musicArtwork->first == key) {
        Track t = *track;
        t.artworkURL = m_musicArtwork->second;
        return t;
    }
    m_musicArtwork = std::make_pair(key, std::optional<QString>());
    // The music player's own cover address; a local file becomes a small picture.
    QString name;
    for (auto it = m_playerOf.begin(); it != m_playerOf.end(); ++it) {
        if (it.value() == Player::Music)
            name = it.key();
    }
    MediaPlayers *players = media();
    startWork(
        [players, name] {
            std::optional<QString> cover;
            if (const auto state = players->read(name)) {
                if (state->artUrl.startsWith(QLatin1String("https://")) && state->artUrl.size() < 500) {
                    cover = state->artUrl;
                } else if (!state->artUrl.isEmpty()) {
                    if (const auto png = players->coverPng(state->artUrl))
                        cover = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png->toBase64());
                }
            }
            return cover;
        },
        [this, key](const std::optional<QString> &cover) {
            if (!m_musicArtwork || m_musicArtwork->first != key)
                return;
            m_musicArtwork = std::make_pair(key, cover);
            if (m_track && m_track->key() == key) {
                Track t = *m_track;
                t.artworkURL = cover;
                setTrack(t);
            }
        });
    return track;
}

template <class Work, class Done> void NowPlayingService::startWork(Work work, Done done)
{
    {
        QMutexLocker lock(&m_box->mutex);
        ++m_box->busy;
    }
    // Counted until the work ends, whatever it gives back: a put-back at quit waits on it.
    struct Ended
    {
        std::shared_ptr<LedgerBox> box;
        ~Ended()
        {
            QMutexLocker lock(&box->mutex);
            --box->busy;
            box->changed.wakeAll();
        }
    };
    m_queue->run(
        this,
        [box = m_box, work = std::move(work)]() mutable {
            const Ended ended{box};
            return work();
        },
        std::move(done));
}

void NowPlayingService::startWork(std::function<void()> work)
{
    startWork(std::move(work), [] {});
}

void NowPlayingService::connect()
{
    // Players here need no permission: one present is one granted.
    poll();
}

void NowPlayingService::connectBrowsers()
{
    poll();
}

// --- Commands

void NowPlayingService::send(const QString &command)
{
    std::optional<Player> target;
    if (m_track) {
        target = m_track->player;
    } else {
        for (Player p : m_runningPlayers) {
            if (m_access.value(p, Access::NotRunning) == Access::Granted) {
                target = p;
                break;
            }
        }
    }
    if (!target)
        return;
    QString method = methodFor(command);
    if (isBrowser(*target)) {
        // A tab can only be paused from here.
        if (command != QLatin1String("playpause"))
            return;
        method = QStringLiteral("Pause");
    }
    if (method.isEmpty())
        return;
    QStringList names;
    for (auto it = m_playerOf.begin(); it != m_playerOf.end(); ++it) {
        if (it.value() == *target)
            names.append(it.key());
    }
    MediaPlayers *players = media();
    ScriptRunner *scripts = m_env.scripts;
    const Player player = *target;
    startWork(
        [players, scripts, player, names, method] {
            // Its extension pauses every playing tab; without it, the desktop's media controls do.
            const bool paused = isBrowser(player) && runInMediaTabs(scripts, player, ScriptRequest::MediaFn::Pause);
            for (const QString &name : paused ? QStringList() : names)
                players->command(name, method);
        },
        [this] { poll(); });
}

// --- Lowering

QVariant NowPlayingService::DuckLedger::toValue() const
{
    if (volumes.isEmpty() && browsers.isEmpty())
        return {};
    QVariantMap v;
    for (auto it = volumes.begin(); it != volumes.end(); ++it)
        v.insert(rawValue(it.key()), it.value());
    QStringList b;
    for (Player p : browsers)
        b.append(rawValue(p));
    b.sort();
    return QVariantMap{{QStringLiteral("volumes"), v}, {QStringLiteral("browsers"), b}};
}

NowPlayingService::DuckLedger NowPlayingService::DuckLedger::fromValue(const QVariant &stored)
{
    DuckLedger ledger;
    if (stored.typeId() != QMetaType::QVariantMap)
        return ledger;
    const QVariantMap map = stored.toMap();
    const QVariant volumes = map.value(QStringLiteral("volumes"));
    if (volumes.typeId() == QMetaType::QVariantMap) {
        const QVariantMap v = volumes.toMap();
        QMap<Player, int> read;
        bool ok = true;
        for (auto it = v.begin(); it != v.end() && ok; ++it) {
            bool isInt = false;
            const qlonglong n = it.value().toLongLong(&isInt);
            const bool integral = it.value().typeId() == QMetaType::LongLong || it.value().typeId() == QMetaType::Int ||
                (it.value().typeId() == QMetaType::Double && std::trunc(it.value().toDouble()) == it.value().toDouble());
            ok = isInt && integral && n >= 0 && n <= 100;
            if (const auto p = fromRawValue(it.key()); ok && p && !isBrowser(*p))
                read.insert(*p, int(n));
        }
        if (ok)
            ledger.volumes = read;
    }
    const QVariant browsers = map.value(QStringLiteral("browsers"));
    if (browsers.typeId() == QMetaType::QVariantList || browsers.typeId() == QMetaType::QStringList) {
        for (const QVariant &b : browsers.toList()) {
            if (b.typeId() != QMetaType::QString) {
                ledger.browsers.clear();
                break;
            }
            if (const auto p = fromRawValue(b.toString()); p && isBrowser(*p))
                ledger.browsers.insert(*p);
        }
    }
    return ledger;
}

void NowPlayingService::setLowering(bool on)
{
    if (on == m_lowering)
        return;
    m_lowering = on;
    emit loweringChanged();
}

void NowPlayingService::duck()
{
    setLowering(true);
    // The running players and their access are read here; what is lowered is decided on the
    // queue, in order with every putting back.
    QList<std::pair<Player, QString>> targets;
    for (Player p : allPlayers()) {
        if (m_access.value(p, Access::NotRunning) == Access::Granted)
            targets.append({p, m_playerOf.key(p)});
    }
    if (targets.isEmpty())
        return;
    MediaPlayers *players = media();
    const auto sleep = m_env.sleep;
    startWork([this, players, targets, sleep] {
        for (const auto &[p, name] : targets) {
            if (isBrowser(p)) {
                // On record whether or not a tab plays; its extension fades the media tabs.
                if (!m_ledger.browsers.contains(p)) {
                    m_ledger.browsers.insert(p);
                    saveLedger(false);
                }
                runInMediaTabs(m_env.scripts, p, ScriptRequest::MediaFn::Volume, kLowerFactor, int(kFadeDown * 1000));
                continue;
            }
            // Still lowered from an earlier time: its first level stays the one to put back.
            if (m_ledger.volumes.contains(p))
                continue;
            const auto state = players->read(name);
            const auto saved = state ? level(state->volume) : std::nullopt;
            if (!state || state->status != QLatin1String("Playing") || !saved || *saved < 1)
                continue;
            // On record before the first step of the fade.
            m_ledger.volumes.insert(p, *saved);
            if (!saveLedger(true)) {
                m_ledger.volumes.remove(p);
                return;
            }
            const int ms = int(kFadeDown * 1000 / 12);
            for (int l : NowPlayingText::fadeLevels(*saved, NowPlayingText::loweredLevel(*saved))) {
                players->setVolume(name, double(l) / 100.0);
                if (sleep)
                    sleep(ms);
                else
                    QThread::msleep(ms);
            }
        }
    });
}

void NowPlayingService::unduck(bool wait)
{
    setLowering(false);
    startWork([this, fade = !wait] { putBack(fade); });
    // At quit: at most 1.5 s, work already waiting counting against it. What is not back by
    // then stays on record and is put back at the next start.
    if (wait)
        waitForQueue(QDeadlineTimer(kPutBackWaitMs));
}

void NowPlayingService::putBack(bool fade)
{
    if (m_ledger.volumes.isEmpty() && m_ledger.browsers.isEmpty())
        return;
    MediaPlayers *players = media();
    const QHash<QString, Player> playerOf = resolve(players, players->playerNames());
    for (auto it = m_ledger.volumes.begin(); it != m_ledger.volumes.end(); ++it) {
        const QString name = playerOf.key(it.key());
        const auto state = name.isEmpty() ? std::nullopt : players->read(name);
        const auto current = state ? level(state->volume) : std::nullopt;
        // Gone, or moved by the user since: left as it is.
        if (!current || std::abs(*current - NowPlayingText::loweredLevel(it.value())) > NowPlayingText::kPutBackTolerance)
            continue;
        if (!fade) {
            players->setVolume(name, double(it.value()) / 100.0);
            continue;
        }
        const int ms = int(kFadeUp * 1000 / 12);
        for (int l : NowPlayingText::fadeLevels(*current, it.value())) {
            players->setVolume(name, double(l) / 100.0);
            if (m_env.sleep)
                m_env.sleep(ms);
            else
                QThread::msleep(ms);
        }
    }
    // A browser's tabs come back through its extension; one without it had nothing lowered.
    for (Player p : std::as_const(m_ledger.browsers))
        runInMediaTabs(m_env.scripts, p, ScriptRequest::MediaFn::Volume, 1.0, fade ? int(kFadeUp * 1000) : 0);
    // Only now, with the volumes back: skipped players are forgotten as well.
    m_ledger = DuckLedger();
    saveLedger(false);
}

bool NowPlayingService::saveLedger(bool landed)
{
    const std::shared_ptr<LedgerBox> box = m_box;
    quint64 mine = 0;
    {
        QMutexLocker lock(&box->mutex);
        box->pending = m_ledger.toValue();
        mine = ++box->handed;
        box->changed.wakeAll();
    }
    m_queue->sendBack(this, [this] { writeLedger(); });
    if (!landed)
        return true;
    QMutexLocker lock(&box->mutex);
    while (box->written < mine && !box->closing)
        box->changed.wait(&box->mutex);
    return box->written >= mine;
}

void NowPlayingService::writeLedger()
{
    std::optional<QVariant> value;
    quint64 upTo = 0;
    {
        QMutexLocker lock(&m_box->mutex);
        value = std::exchange(m_box->pending, std::nullopt);
        upTo = m_box->handed;
    }
    if (value) {
        // The key is there exactly while something is lowered.
        if (value->isValid())
            preferences()->setValue(kDuckedKey, *value);
        else
            preferences()->remove(kDuckedKey);
        // Written at once: a crash right after must still find it.
        preferences()->flush();
    }
    QMutexLocker lock(&m_box->mutex);
    m_box->written = std::max(m_box->written, upTo);
    m_box->changed.wakeAll();
}

bool NowPlayingService::waitForQueue(QDeadlineTimer deadline)
{
    QMutexLocker lock(&m_box->mutex);
    while (m_box->busy > 0 || m_box->pending) {
        if (m_box->pending) {
            lock.unlock();
            writeLedger();
            lock.relock();
            continue;
        }
        if (deadline.hasExpired() || !m_box->changed.wait(&m_box->mutex, deadline))
            return m_box->busy == 0 && !m_box->pending;
    }
    return true;
}

// --- Listening counters

void NowPlayingService::activateAccount()
{
    AccountScope::adoptLegacyDefault(*m_env.account, preferences(), kListenKey);
    AccountScope::adoptLegacyDefault(*m_env.account, preferences(), kFocusListenKey);
    const QString suffix = m_env.account->suffix();
    m_countersSuffix = suffix;
    const auto read = [this](const QString &key) {
        QHash<QString, double> table;
        const QVariant stored = preferences()->value(key);
        if (stored.typeId() != QMetaType::QVariantMap)
            return table;
        const QVariantMap map = stored.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            const QVariant &v = it.value();
            const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
                v.typeId() == QMetaType::Int;
            if (!number || !std::isfinite(v.toDouble()))
                return QHash<QString, double>();
            table.insert(it.key(), v.toDouble());
        }
        return table;
    };
    m_listen = read(kListenKey + suffix);
    m_focusListen = read(kFocusListenKey + suffix);
}

void NowPlayingService::deactivate()
{
    m_countersSuffix.reset();
    m_listen.clear();
    m_focusListen.clear();
}

void NowPlayingService::saveCounters()
{
    m_lastSave = clock()->now();
    m_listen = NowPlayingText::topSongs(m_listen, NowPlayingText::kKeptSongs);
    m_focusListen = NowPlayingText::topSongs(m_focusListen, NowPlayingText::kKeptSongs);
    // Only under the account the counters were loaded for: never the bare keys, which the next
    // account would adopt as its own.
    if (!m_countersSuffix || m_countersSuffix->isEmpty())
        return;
    const auto toMap = [](const QHash<QString, double> &table) {
        QVariantMap map;
        for (auto it = table.begin(); it != table.end(); ++it)
            map.insert(it.key(), it.value());
        return map;
    };
    preferences()->setValue(kListenKey + *m_countersSuffix, toMap(m_listen));
    preferences()->setValue(kFocusListenKey + *m_countersSuffix, toMap(m_focusListen));
}

void NowPlayingService::applicationWillTerminate()
{
    saveCounters();
    unduck(true);
}
