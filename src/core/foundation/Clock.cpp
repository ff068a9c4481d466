/*
 * Hands out the wall clock and the installed one, whose pointer is borrowed and not deleted here.
 */
#include "Clock.h"
#include "platform/Installed.h"

namespace {

Clock *g_shared = nullptr;

} // namespace

Clock *Clock::system()
{
    static SystemClock clock;
    return &clock;
}

Clock *Clock::shared()
{
    return installedInstance(g_shared, "Clock");
}

void Clock::setShared(Clock *instance)
{
    g_shared = instance;
}
