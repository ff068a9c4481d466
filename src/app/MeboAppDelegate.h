#pragma once

#include <QObject>
#include <functional>

struct AppServices;

// Launch work the window cannot do itself: the power-off watch, the process-wide monitors,
// and whether the window comes forward (not for a start at login).
class MeboAppDelegate : public QObject
{
    Q_OBJECT
public:
    // Reads the quit rules, the session events, the preferences and the monitors from `services`,
    // which outlives it.
    explicit MeboAppDelegate(const AppServices &services, QObject *parent = nullptr);

    // Shows the main window; installed by the application.
    std::function<void()> showWindow;

    void applicationDidFinishLaunching(bool launchedAsLoginItem);
    // Closing the last window leaves the application running in the tray.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }

private:
    const AppServices &m_services;
};
