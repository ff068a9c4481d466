#pragma once

// Desktop notifications, shown now or held until their time.
class Notifier
{
public:
    virtual ~Notifier() = default;

    // False where the desktop offers nothing to stand in for this service; callers then take
    // their documented failure path.
    virtual bool isAvailable() const { return false; }

    // The instance the process uses; until one is installed, an unavailable one.
    static Notifier *shared();
    static void setShared(Notifier *instance);
};
