#include "SessionEvents.h"

namespace {
SessionEvents *g_instance = nullptr;
}

SessionEvents *SessionEvents::shared()
{
    static SessionEvents unavailable;
    return g_instance ? g_instance : &unavailable;
}

void SessionEvents::setShared(SessionEvents *instance)
{
    g_instance = instance;
}
