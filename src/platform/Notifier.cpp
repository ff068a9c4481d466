#include "Notifier.h"

namespace {
Notifier *g_instance = nullptr;
}

Notifier *Notifier::shared()
{
    static Notifier unavailable;
    return g_instance ? g_instance : &unavailable;
}

void Notifier::setShared(Notifier *instance)
{
    g_instance = instance;
}
