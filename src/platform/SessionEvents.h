#pragma once

#include <functional>

// Screen lock, sleep and power-off of the login session.
class SessionEvents
{
public:
    virtual ~SessionEvents() = default;

    // False where the desktop offers nothing to stand in for this service; callers then take
    // their documented failure path.
    virtual bool isAvailable() const { return false; }

    // Calls `handler` on the main thread each time the system is about to power off or
    // restart, before it asks the applications to quit. False (and `handler` is never called)
    // when the signal cannot be watched.
    virtual bool watchPowerOff(std::function<void()> handler)
    {
        (void)handler;
        return false;
    }

    // The instance the process uses; until one is installed, an unavailable one.
    static SessionEvents *shared();
    static void setShared(SessionEvents *instance);
};
