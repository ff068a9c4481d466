#include "MediaPlayers.h"

namespace {
MediaPlayers *g_instance = nullptr;
}

MediaPlayers *MediaPlayers::shared()
{
    static MediaPlayers unavailable;
    return g_instance ? g_instance : &unavailable;
}

void MediaPlayers::setShared(MediaPlayers *instance)
{
    g_instance = instance;
}
