#include "Workspace.h"
#include "Installed.h"

namespace {
Workspace *g_instance = nullptr;
}

Workspace *Workspace::shared()
{
    return installedInstance(g_instance, "Workspace");
}

void Workspace::setShared(Workspace *instance)
{
    g_instance = instance;
}
