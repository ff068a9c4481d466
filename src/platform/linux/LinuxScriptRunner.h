#pragma once

#include "platform/ScriptRunner.h"

class BrowserBridge;

// No music player or notes application on this desktop takes scripts: those are answered as
// refused ones (`NotPermitted`). The browser work (closing blocked tabs, the front tab's address,
// media tabs) goes to the Sarvel extension through the browser bridge, and comes back with the
// numbers a scripted browser gives:
//   connected: its reply; set up but not connected: -609 (nothing done, no error);
//   not set up: -1743 (refused); no answer in time: -1712; connection lost meanwhile: -609.
// The permission probe answers 0 connected, -1743 set up but not connected, -1744 not set up,
// -600 not running.
class LinuxScriptRunner : public ScriptRunner
{
public:
    explicit LinuxScriptRunner(BrowserBridge *bridge = nullptr) : m_bridge(bridge) {}

    bool isAvailable() const override;
    ScriptResult run(const QString &source) override { return ScriptRunner::run(source); }
    ScriptResult run(const ScriptRequest &request) override;
    int automationPermission(bool isBrowser, bool isRunning) const override;
    int automationPermission(const QString &appId, bool isBrowser, bool isRunning) const override;
    BrowserConnectionNotices *connectionNotices() const override;

private:
    BrowserBridge *m_bridge;
};
