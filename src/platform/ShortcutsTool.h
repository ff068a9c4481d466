#pragma once

// The command-line tool that lists, signs and runs the Do Not Disturb shortcuts.
class ShortcutsTool
{
public:
    virtual ~ShortcutsTool() = default;

    // False where the desktop offers nothing to stand in for this service; callers then take
    // their documented failure path.
    virtual bool isAvailable() const { return false; }

    // The instance the process uses; until one is installed, an unavailable one.
    static ShortcutsTool *shared();
    static void setShared(ShortcutsTool *instance);
};
