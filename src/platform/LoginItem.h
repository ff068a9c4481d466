#pragma once

// Starting the application when the user logs in.
class LoginItem
{
public:
    virtual ~LoginItem() = default;

    // False where the desktop offers nothing to stand in for this service; callers then take
    // their documented failure path.
    virtual bool isAvailable() const { return false; }

    // The instance the process uses; until one is installed, an unavailable one.
    static LoginItem *shared();
    static void setShared(LoginItem *instance);
};
