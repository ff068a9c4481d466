#pragma once

#include "platform/SessionEvents.h"

// Test stand-in; grows with what the tests of the service need.
class FakeSessionEvents : public SessionEvents
{
public:
    bool isAvailable() const override { return available; }
    bool available = true;
};
