#include "VideoCheckManager.h"

namespace {
VideoCheckManager *g_shared = nullptr;
}

VideoCheckManager::VideoCheckManager(QObject *parent) : QObject(parent) {}

VideoCheckManager *VideoCheckManager::shared()
{
    if (!g_shared)
        g_shared = new VideoCheckManager();
    return g_shared;
}

void VideoCheckManager::setShared(VideoCheckManager *instance)
{
    g_shared = instance;
}

void VideoCheckManager::present(const QString &url)
{
    emit presented(url);
}
