#include "Workspace.h"

namespace {
Workspace *g_instance = nullptr;
}

Workspace *Workspace::shared()
{
    static Workspace unavailable;
    return g_instance ? g_instance : &unavailable;
}

void Workspace::setShared(Workspace *instance)
{
    g_instance = instance;
}
