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
