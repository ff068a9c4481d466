#include "CanvasAPIManager.h"

namespace {
CanvasAPIManager *g_shared = nullptr;
}

CanvasAPIManager::CanvasAPIManager(QObject *parent) : QObject(parent) {}

CanvasAPIManager *CanvasAPIManager::shared()
{
    if (!g_shared)
        g_shared = new CanvasAPIManager();
    return g_shared;
}

void CanvasAPIManager::setShared(CanvasAPIManager *instance)
{
    g_shared = instance;
}

void CanvasAPIManager::refresh(std::function<void()> done)
{
    if (done)
        done();
}
