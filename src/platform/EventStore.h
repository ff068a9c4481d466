#pragma once

// Calendars, events, reminder lists and reminders of the desktop (EventKit on the original platform).
class EventStore
{
public:
    virtual ~EventStore() = default;

    // False where the desktop offers nothing to stand in for this service; callers then take
    // their documented failure path.
    virtual bool isAvailable() const { return false; }

    // The instance the process uses; until one is installed, an unavailable one.
    static EventStore *shared();
    static void setShared(EventStore *instance);
};
