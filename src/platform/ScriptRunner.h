#pragma once

// Scripts sent to other applications (browsers, music players, notes). Where no application
// accepts them, every script fails as a refused script does.
class ScriptRunner
{
public:
    virtual ~ScriptRunner() = default;

    // False where the desktop offers nothing to stand in for this service; callers then take
    // their documented failure path.
    virtual bool isAvailable() const { return false; }

    // The instance the process uses; until one is installed, an unavailable one.
    static ScriptRunner *shared();
    static void setShared(ScriptRunner *instance);
};
