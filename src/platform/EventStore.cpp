#include "EventStore.h"

namespace {
EventStore *g_instance = nullptr;
}

EventStore *EventStore::shared()
{
    static EventStore unavailable;
    return g_instance ? g_instance : &unavailable;
}

void EventStore::setShared(EventStore *instance)
{
    g_instance = instance;
}
