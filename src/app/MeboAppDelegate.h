#pragma once

#include <QObject>
#include <functional>

class QuitController;

// Launch work the window cannot do itself: the power-off watch, the process-wide monitors,
// and whether the window comes forward (not for a start at login).
class MeboAppDelegate : public QObject
{
    Q_OBJECT
public:
    explicit MeboAppDelegate(QuitController *quit, QObject *parent = nullptr);

    // Shows the main window; installed by the application.
    std::function<void()> showWindow;

    void applicationDidFinishLaunching(bool launchedAsLoginItem);
    // Closing the last window leaves the application running in the tray.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }

private:
    QuitController *m_quit;
};
