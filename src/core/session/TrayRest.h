#pragma once

#include "foundation/WebScheduler.h"

#include <QObject>
#include <QSet>
#include <QString>

// Decides when the copy in the tray may rest: once its views have been loaded (a start at login
// that never showed a window has nothing to shed), every window has been closed and nothing is
// under way for the whole delay. Anything under way is a named hold; any hold, or a window
// opening, stops the count, and the count starts again from the beginning once all have ended.
class TrayRest : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        WebScheduler *scheduler = nullptr;
        // Seconds of quiet before resting; 0 never rests.
        int delaySeconds = 60;
    };

    // The delay `SARVEL_REST_AFTER` asks for (seconds; 0 turns resting off), else 60.
    static int delayFromEnvironment();

    explicit TrayRest(Services services, QObject *parent = nullptr);
    ~TrayRest() override;

    // The views' engine has been built in this image (it stays loaded once it was).
    void setViewsLoaded(bool loaded);
    // A window of the views (the main window, the tray panel, a check-in panel, the video
    // check, a dialog) is open.
    void setWindowsOpen(bool open);
    // `what` is under way (true) or has ended (false).
    void setHold(const QString &what, bool held);

    // Something not yet settled (a keyring call) kept the rest from happening: count again.
    void postpone();

    QSet<QString> holds() const { return m_holds; }
    bool isCounting() const { return m_pending != 0; }

signals:
    // The quiet lasted the whole delay: the application may rest now.
    void restDue();

private:
    void reconsider();
    bool quiet() const;

    Services m_s;
    bool m_viewsLoaded = false;
    bool m_windowsOpen = false;
    QSet<QString> m_holds;
    WebScheduler::Handle m_pending = 0;
};
