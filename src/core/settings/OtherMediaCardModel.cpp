/*
 * Keeps one row per running browser and words each row's line about where the Sarvel extension
 * stands. Service signals, refresh() and allowBrowsers() all lead to reload(), which merges the
 * browsers the now-playing service reports with those the desktop runs. Only the browsers and
 * their desktop entries are stored; data() works out name and status on each read, asking the
 * script runner afresh. So when the same browsers still run, reload() has only to announce that
 * the text may differ.
 */
#include "OtherMediaCardModel.h"

#include "platform/ScriptRunner.h"
#include "platform/Workspace.h"
#include "screentime/UsageCategories.h"

// Each of the three services may be null: without the now-playing service or the workspace that
// source of browsers is left out, and without `scripts` the access map stays as the service gave
// it.
OtherMediaCardModel::OtherMediaCardModel(NowPlayingService *nowPlaying, Workspace *workspace, const ScriptRunner *scripts,
                                         QObject *parent)
    : QAbstractListModel(parent), m_nowPlaying(nowPlaying), m_workspace(workspace), m_scripts(scripts)
{
    if (nowPlaying) {
        connect(nowPlaying, &NowPlayingService::runningBrowsersChanged, this, &OtherMediaCardModel::reload);
        connect(nowPlaying, &NowPlayingService::accessChanged, this, &OtherMediaCardModel::reload);
        connect(nowPlaying, &NowPlayingService::javaScriptOffChanged, this, &OtherMediaCardModel::reload);
    }
    // A browser's extension that connects or goes changes its line at once (and a browser that
    // connects runs: it is listed).
    if (BrowserConnectionNotices *notices = scripts ? scripts->connectionNotices() : nullptr)
        connect(notices, &BrowserConnectionNotices::changed, this, &OtherMediaCardModel::reload);
    // The connections report later changes only, so the first list is read here.
    reload();
}

// `Browser` stands for every browser without a value of its own, so it leaves the switch and takes
// its name from the entries. Two entries that resolve to one name show it once; two different
// names are joined by a comma on the same row.
QString OtherMediaCardModel::displayName(Player player, const QStringList &otherBrowserEntries)
{
    switch (player) {
    case Player::Spotify:
        return QStringLiteral("Spotify");
    case Player::Music:
        return QStringLiteral("Music player");
    case Player::Safari:
        return QStringLiteral("Safari");
    case Player::Chrome:
        return QStringLiteral("Chrome");
    case Player::Chromium:
        return QStringLiteral("Chromium");
    case Player::Arc:
        return QStringLiteral("Arc");
    case Player::Brave:
        return QStringLiteral("Brave");
    case Player::Edge:
        return QStringLiteral("Edge");
    case Player::Comet:
        return QStringLiteral("Comet");
    case Player::Vivaldi:
        return QStringLiteral("Vivaldi");
    case Player::Browser:
        break;
    }
    QStringList names;
    for (const QString &entry : otherBrowserEntries) {
        const auto known = UsageCategories::browser(entry);
        const QString name = known ? known->name : QString();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    // Reached with no names when there are no entries or none of them is known.
    return names.isEmpty() ? QStringLiteral("Browser") : names.join(QStringLiteral(", "));
}

QString OtherMediaCardModel::browserNote()
{
    return QStringLiteral("Sarvel only reads and changes the volume of tabs on those sites, and puts the volume back. "
                          "A browser needs the Sarvel extension for this; it reads tab addresses only to close blocked "
                          "tabs, count site time and find media.");
}

// The checks go from the widest obstacle to the narrowest: no answer for the player, then a
// refusal or missing consent, and only for a granted one whether the extension is kept off the
// sites.
QString OtherMediaCardModel::status(Player player, const QMap<Player, Access> &access, const QSet<Player> &javaScriptOff,
                                    const QStringList &otherBrowserEntries)
{
    const QString name = displayName(player, otherBrowserEntries);
    if (!access.contains(player))
        return name + QStringLiteral(": not allowed yet");
    switch (access.value(player)) {
    case Access::Denied:
        return name + QStringLiteral(": the Sarvel extension is off");
    case Access::NeedsConsent:
    case Access::NotRunning:
        return name + QStringLiteral(": not allowed yet");
    case Access::Granted:
        break;
    }
    if (javaScriptOff.contains(player))
        return name + QStringLiteral(": allow the Sarvel extension on all sites (Extensions › Sarvel › Site access)");
    return name + QStringLiteral(": ready");
}

QString OtherMediaCardModel::status(Player player) const
{
    return status(player, access(), m_nowPlaying ? m_nowPlaying->javaScriptOff() : QSet<Player>(), otherBrowserEntries());
}

QMap<OtherMediaCardModel::Player, OtherMediaCardModel::Access> OtherMediaCardModel::access() const
{
    QMap<Player, Access> out = m_nowPlaying ? m_nowPlaying->access() : QMap<Player, Access>();
    // Where a browser's extension stands is asked directly, never the person: a browser that
    // runs without playing is not among the media players read, and for one that plays, the
    // answer of the last reading may be older than a connection or a removal since.
    for (Player p : m_browsers) {
        // A player without an extension id keeps the answer the service gave, if it gave one.
        const QString id = NowPlayingService::extensionId(p);
        if (!m_scripts || id.isEmpty())
            continue;
        const int code = m_scripts->automationPermission(id, true, true);
        // Any code but 0 and NotPermitted counts as NeedsConsent, which the row words as "not
        // allowed yet".
        out.insert(p, code == 0 ? Access::Granted : code == ScriptRunner::NotPermitted ? Access::Denied : Access::NeedsConsent);
    }
    return out;
}

QStringList OtherMediaCardModel::otherBrowserEntries() const
{
    // The service's entries come first and the running ones follow without repeats, so the joined
    // name covers both.
    QStringList entries = m_nowPlaying ? m_nowPlaying->otherBrowserEntries() : QStringList();
    for (const QString &e : m_runningEntries) {
        if (!entries.contains(e))
            entries.append(e);
    }
    return entries;
}

void OtherMediaCardModel::reload()
{
    QList<Player> playing = m_nowPlaying ? m_nowPlaying->runningBrowsers() : QList<Player>();
    QStringList entries;
    if (m_workspace) {
        for (const RunningApp &app : m_workspace->runningApplications()) {
            const auto p = NowPlayingService::knownPlayer(app.bundleID);
            if (!p || !NowPlayingService::isBrowser(*p))
                continue;
            // A browser the service already reported is not added twice.
            if (!playing.contains(*p))
                playing.append(*p);
            // Several applications can map to `Browser` but share one row, so their ids are kept
            // to name it.
            if (*p == Player::Browser && !entries.contains(app.bundleID))
                entries.append(app.bundleID);
        }
    }
    // Following allPlayers() gives a fixed order, so a mere change in the order of running
    // applications does not count as a different list below.
    QList<Player> browsers;
    for (Player p : NowPlayingService::allPlayers()) {
        if (playing.contains(p))
            browsers.append(p);
    }
    // Set before the model signals, because a view may call data() in answer to them and the name
    // is built from these entries.
    m_runningEntries = entries;
    if (browsers != m_browsers) {
        const bool had = hasBrowsers();
        beginResetModel();
        m_browsers = browsers;
        endResetModel();
        // Sent only when the list goes from empty to filled or back, the one change hasBrowsers()
        // can show.
        if (had != hasBrowsers())
            emit browsersChanged();
    } else if (!m_browsers.isEmpty()) {
        // The same rows can still read differently, after a connection or another `Browser` entry.
        // Updating them in place spares the view a reset.
        emit dataChanged(index(0), index(int(m_browsers.size()) - 1), {NameRole, StatusRole});
    }
}

int OtherMediaCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_browsers.size());
}

QVariant OtherMediaCardModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Player player = m_browsers.at(index.row());
    switch (role) {
    case NameRole:
        return displayName(player, otherBrowserEntries());
    case Qt::DisplayRole:
    case StatusRole:
        return status(player);
    default:
        return {};
    }
}

QHash<int, QByteArray> OtherMediaCardModel::roleNames() const
{
    return {{NameRole, "name"}, {StatusRole, "status"}};
}

void OtherMediaCardModel::allowBrowsers()
{
    if (m_nowPlaying)
        m_nowPlaying->connectBrowsers();
    reload();
}
