#pragma once

#include "platform/Workspace.h"

// Test stand-in; grows with what the tests of the service need.
class FakeWorkspace : public Workspace
{
public:
    bool isAvailable() const override { return available; }
    bool available = true;
};
