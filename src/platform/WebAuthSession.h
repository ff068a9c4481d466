#pragma once

// A sign-in page in the user's browser that comes back through a "sarvel://" address.
class WebAuthSession
{
public:
    virtual ~WebAuthSession() = default;

    // False where the desktop offers nothing to stand in for this service; callers then take
    // their documented failure path.
    virtual bool isAvailable() const { return false; }

    // The instance the process uses; until one is installed, an unavailable one.
    static WebAuthSession *shared();
    static void setShared(WebAuthSession *instance);
};
