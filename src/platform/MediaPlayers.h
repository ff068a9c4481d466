#pragma once

// Players of music and other media: their state and controls.
class MediaPlayers
{
public:
    virtual ~MediaPlayers() = default;

    // False where the desktop offers nothing to stand in for this service; callers then take
    // their documented failure path.
    virtual bool isAvailable() const { return false; }

    // The instance the process uses; until one is installed, an unavailable one.
    static MediaPlayers *shared();
    static void setShared(MediaPlayers *instance);
};
