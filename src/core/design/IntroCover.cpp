#include "IntroCover.h"
#include "platform/Installed.h"

namespace {
IntroCover *g_shared = nullptr;
}

IntroCover *IntroCover::shared()
{
    return installedInstance(g_shared, "IntroCover");
}

void IntroCover::setShared(IntroCover *instance)
{
    g_shared = instance;
}
