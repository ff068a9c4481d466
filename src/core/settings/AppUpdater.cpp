#include "AppUpdater.h"

#include "session/AppQuit.h"

namespace {
AppUpdater *g_shared = nullptr;
}

AppUpdater::AppUpdater(QObject *parent) : QObject(parent) {}

AppUpdater *AppUpdater::shared()
{
    if (!g_shared)
        g_shared = new AppUpdater();
    return g_shared;
}

void AppUpdater::setShared(AppUpdater *instance)
{
    g_shared = instance;
}

void AppUpdater::install()
{
    AppQuit::allowFor(AppQuit::Reason::updateInstall);
    AppQuit::requestTerminate();
}

void AppUpdater::start()
{
    m_started = true;
}
