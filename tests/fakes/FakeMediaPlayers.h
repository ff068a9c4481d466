#pragma once

#include "platform/MediaPlayers.h"

// Test stand-in; grows with what the tests of the service need.
class FakeMediaPlayers : public MediaPlayers
{
public:
    bool isAvailable() const override { return available; }
    bool available = true;
};
