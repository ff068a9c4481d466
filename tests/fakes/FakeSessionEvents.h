/*
 * Collects handlers for two kinds of session news and calls them in registration order when the
 * test fires one. Handlers add up rather than replace each other, and firing runs them on the
 * caller's thread before it returns. Requests to hold the shutdown are only logged.
 */
#pragma once

#include "platform/SessionEvents.h"

#include <QList>
#include <functional>

// Test stand-in: `firePowerOff()` plays the system's announcement.
class FakeSessionEvents : public SessionEvents
{
public:
    bool isAvailable() const override { return available; }
    bool watchPowerOff(std::function<void()> handler) override
    {
        // When unavailable, the handler is dropped, so a later `firePowerOff()` does not reach it.
        if (!available)
            return false;
        handlers.append(std::move(handler));
        return true;
    }
    void holdShutdown(bool hold) override { holds.append(hold); }
    bool watchSessionChanges(std::function<void(SessionChange)> handler) override
    {
        if (!available)
            return false;
        changeHandlers.append(std::move(handler));
        return true;
    }
    void fire(SessionChange change)
    {
        for (const auto &h : changeHandlers)
            h(change);
    }
    void firePowerOff()
    {
        for (const auto &h : handlers)
            h();
    }

    bool available = true;
    QList<std::function<void()>> handlers;
    QList<bool> holds;
    QList<std::function<void(SessionChange)>> changeHandlers;
};
