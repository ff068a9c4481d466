#pragma once

#include <QObject>
#include <QPointer>

#include "AppServices.h"

class QApplication;
class QmlEngineHost;
class VideoCheckWindow;
class TurnstileCheckWindow;
#include <QQuickWindow>
class TrayController;
class CheckInPanels;
class SingleInstance;
class MeboAppDelegate;
class QuitController;
class TimerCensus;

// The process: wires the services, opens the main window "main" and the tray item, and keeps
// running in the tray when the window is closed.
class SarvelApplication : public QObject
{
    Q_OBJECT
public:
    static int run(int argc, char *argv[]);

    explicit SarvelApplication(QObject *parent = nullptr);
    ~SarvelApplication() override;

    // Loads the views; false when the main window could not be built.
    bool start(bool showWindow);

    QQuickWindow *mainWindow() const { return m_window; }

    // Brings the main window forward, building it again if it was destroyed.
    void showMainWindow();
    void toggleTrayPanel();

    QQuickWindow *trayPanel() const { return m_trayPanel; }
    const AppServices &services() const { return m_services; }
    QmlEngineHost *views() const { return m_views; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // For the benchmark: the gate's screen, loaded after the first frame, is complete.
    void markGateScreenLoaded();
    void markGateScreenShown();

private:
    bool buildMainWindow();
    void destroyMainWindowIfClosed();
    void destroyTrayPanelIfClosed();
    void wireServices();
    void createTray();
    void installSignalHandlers();

    AppServices m_services;
    QmlEngineHost *m_views = nullptr;
    // Started afresh from a rest.
    bool m_rested = false;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickWindow> m_trayPanel;
    CheckInPanels *m_checkInPanels = nullptr;
    VideoCheckWindow *m_videoCheck = nullptr;
    TurnstileCheckWindow *m_turnstileCheck = nullptr;
    TrayController *m_tray = nullptr;
    QuitController *m_quit = nullptr;
    MeboAppDelegate *m_delegate = nullptr;
    // Set for the benchmark only: which timers fire while the window is closed.
    TimerCensus *m_census = nullptr;
};
