#pragma once

#include "platform/EventStore.h"

// Test stand-in; grows with what the tests of the service need.
class FakeEventStore : public EventStore
{
public:
    bool isAvailable() const override { return available; }
    bool available = true;
};
