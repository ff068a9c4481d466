#include "NowPlayingService.h"

namespace {
NowPlayingService *g_shared = nullptr;
}

NowPlayingService::NowPlayingService(QObject *parent) : QObject(parent) {}

NowPlayingService *NowPlayingService::shared()
{
    if (!g_shared)
        g_shared = new NowPlayingService();
    return g_shared;
}

void NowPlayingService::setShared(NowPlayingService *instance)
{
    g_shared = instance;
}

void NowPlayingService::start()
{
    if (m_started)
        return;
    m_started = true;
    emit started();
}

bool NowPlayingService::needsConsent() const
{
    for (Player player : {Player::Music, Player::Spotify}) {
        if (m_access.value(player, Access::NotRunning) == Access::NeedsConsent)
            return true;
    }
    return false;
}

QList<NowPlayingService::Player> NowPlayingService::deniedPlayers() const
{
    QList<Player> denied;
    for (Player player : {Player::Music, Player::Spotify}) {
        if (m_access.value(player, Access::NotRunning) == Access::Denied)
            denied.append(player);
    }
    return denied;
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

void NowPlayingService::connectBrowsers()
{
    QMap<Player, Access> access = m_access;
    access.insert(Player::Browser, Access::Granted);
    setAccess(access);
}
