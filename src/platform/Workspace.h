#pragma once

// Running and installed applications: launch and activation events, quitting an application.
class Workspace
{
public:
    virtual ~Workspace() = default;

    // False where the desktop offers nothing to stand in for this service; callers then take
    // their documented failure path.
    virtual bool isAvailable() const { return false; }

    // The instance the process uses; until one is installed, an unavailable one.
    static Workspace *shared();
    static void setShared(Workspace *instance);
};
