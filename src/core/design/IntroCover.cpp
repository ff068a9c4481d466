#include "IntroCover.h"

namespace {
IntroCover *g_shared = nullptr;
}

IntroCover *IntroCover::shared()
{
    Q_ASSERT_X(g_shared, "IntroCover::shared", "the application sets the intro cover before a view asks");
    return g_shared;
}

void IntroCover::setShared(IntroCover *instance)
{
    g_shared = instance;
}
