#pragma once

// Time since the last input event and the state of a held key.
class InputState
{
public:
    virtual ~InputState() = default;

    // False where the desktop offers nothing to stand in for this service; callers then take
    // their documented failure path.
    virtual bool isAvailable() const { return false; }

    // The instance the process uses; until one is installed, an unavailable one.
    static InputState *shared();
    static void setShared(InputState *instance);
};
