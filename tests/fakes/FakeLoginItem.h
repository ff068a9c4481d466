#pragma once

#include "platform/LoginItem.h"

// Test stand-in; grows with what the tests of the service need.
class FakeLoginItem : public LoginItem
{
public:
    bool isAvailable() const override { return available; }
    bool available = true;
};
