#pragma once

#include "GnoteNotes.h"
#include "platform/ScriptRunner.h"

#include <QDBusConnection>

class BrowserBridge;

// No music player on this desktop takes scripts: those are answered as refused ones
// (`NotPermitted`). The notes work (the listing, the texts, showing a note) goes to Gnote on the
// session bus (`GnoteNotes`), which the bus starts when it is not running. The browser work (closing blocked tabs, the front tab's address,
// media tabs) goes to the Sarvel extension through the browser bridge, and comes back with the
// numbers a scripted browser gives:
//   connected: its reply; set up but not connected: -609 (nothing done, no error);
//   not set up: -1743 (refused); no answer in time: -1712; connection lost meanwhile: -609.
// The permission probe answers 0 connected, -1743 set up but not connected, -1744 not set up,
// -600 not running.
class LinuxScriptRunner : public ScriptRunner
{
public:
    // The notes are read on `bus` within `limits` (tests use a private bus and short limits).
    explicit LinuxScriptRunner(BrowserBridge *bridge = nullptr, const QDBusConnection &bus = QDBusConnection::sessionBus(),
                               GnoteNotes::Limits limits = {})
        : m_bridge(bridge), m_notes(bus, limits)
    {}

    bool isAvailable() const override;
    bool readsNotesApp() const override { return m_notes.isReachable(); }
    ScriptResult run(const QString &source) override { return ScriptRunner::run(source); }
    ScriptResult run(const ScriptRequest &request) override;
    int automationPermission(bool isBrowser, bool isRunning) const override;
    int automationPermission(const QString &appId, bool isBrowser, bool isRunning) const override;
    BrowserConnectionNotices *connectionNotices() const override;

private:
    BrowserBridge *m_bridge;
    GnoteNotes m_notes;
};
