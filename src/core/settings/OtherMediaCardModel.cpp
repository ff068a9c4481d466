#include "OtherMediaCardModel.h"

#include "screentime/UsageCategories.h"

OtherMediaCardModel::OtherMediaCardModel(NowPlayingService *nowPlaying, QObject *parent)
    : QAbstractListModel(parent), m_nowPlaying(nowPlaying)
{
    if (nowPlaying) {
        connect(nowPlaying, &NowPlayingService::runningBrowsersChanged, this, &OtherMediaCardModel::reload);
        connect(nowPlaying, &NowPlayingService::accessChanged, this, &OtherMediaCardModel::reload);
        connect(nowPlaying, &NowPlayingService::javaScriptOffChanged, this, &OtherMediaCardModel::reload);
    }
    reload();
}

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
    return names.isEmpty() ? QStringLiteral("Browser") : names.join(QStringLiteral(", "));
}

QString OtherMediaCardModel::browserNote()
{
    return QStringLiteral("Sarvel only reads and changes the volume of tabs on those sites, and puts the volume back. "
                          "A browser needs the Sarvel extension for this; it reads tab addresses only to close blocked "
                          "tabs and find media.");
}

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
    if (!m_nowPlaying)
        return status(player, {}, {});
    return status(player, m_nowPlaying->access(), m_nowPlaying->javaScriptOff(), m_nowPlaying->otherBrowserEntries());
}

void OtherMediaCardModel::reload()
{
    const QList<Player> browsers = m_nowPlaying ? m_nowPlaying->runningBrowsers() : QList<Player>();
    if (browsers != m_browsers) {
        const bool had = hasBrowsers();
        beginResetModel();
        m_browsers = browsers;
        endResetModel();
        if (had != hasBrowsers())
            emit browsersChanged();
    } else if (!m_browsers.isEmpty()) {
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
        return displayName(player, m_nowPlaying ? m_nowPlaying->otherBrowserEntries() : QStringList());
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
}
