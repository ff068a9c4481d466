#include "ScreenTimeDays.h"

namespace {
ScreenTimeDays *g_instance = nullptr;
}

ScreenTimeDays::Day ScreenTimeDays::usage(int) const
{
    return {};
}

ScreenTimeDays *ScreenTimeDays::shared()
{
    static ScreenTimeDays unmeasured;
    return g_instance ? g_instance : &unmeasured;
}

void ScreenTimeDays::setShared(ScreenTimeDays *instance)
{
    g_instance = instance;
}
