/*
 * Plays a login item whose outcome the test picks in advance. While `failWith` is empty both calls
 * succeed and move `current`; once it holds text they fail, hand that text back and leave the
 * status as it was.
 */
#pragma once

#include "platform/LoginItem.h"

// Test stand-in: holds a status, counts the calls, fails when told to.
class FakeLoginItem : public LoginItem
{
public:
    bool isAvailable() const override { return available; }
    Status status() const override { return current; }
    bool registerItem(QString *error) override
    {
        ++registerCalls;
        if (failWith.isEmpty()) {
            // A successful registration can still end in a status other than Enabled, if the test
            // sets one here first.
            current = statusAfterRegister;
            return true;
        }
        *error = failWith;
        return false;
    }
    bool unregisterItem(QString *error) override
    {
        ++unregisterCalls;
        if (failWith.isEmpty()) {
            current = Status::NotRegistered;
            return true;
        }
        *error = failWith;
        return false;
    }

    bool available = true;
    Status current = Status::NotRegistered;
    Status statusAfterRegister = Status::Enabled;
    QString failWith;
    int registerCalls = 0;
    int unregisterCalls = 0;
};
