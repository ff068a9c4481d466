#pragma once

#include "platform/ShortcutsTool.h"

// Test stand-in; grows with what the tests of the service need.
class FakeShortcutsTool : public ShortcutsTool
{
public:
    bool isAvailable() const override { return available; }
    bool available = true;
};
