#include "Workspace.h"

namespace {
Workspace *g_instance = nullptr;
}

Workspace *Workspace::shared()
{
    Q_ASSERT_X(g_instance, "Workspace::shared", "the application installs its instance at launch");
    return g_instance;
}

void Workspace::setShared(Workspace *instance)
{
    g_instance = instance;
}
