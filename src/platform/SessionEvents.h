#pragma once

// Screen lock, sleep and power-off of the login session.
class SessionEvents
{
public:
    virtual ~SessionEvents() = default;

    // False where the desktop offers nothing to stand in for this service; callers then take
    // their documented failure path.
    virtual bool isAvailable() const { return false; }

    // The instance the process uses; until one is installed, an unavailable one.
    static SessionEvents *shared();
    static void setShared(SessionEvents *instance);
};
