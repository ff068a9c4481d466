#pragma once

#include "foundation/WebScheduler.h"

#include <QObject>
#include <QPointer>

class MeboAppStateManager;

// The session intro: hosts the "papers" page, listens to its messages and keeps a watchdog so
// that the intro always ends: 6 s after it comes on screen, or after the page's last "flying".
class SessionIntroModel : public QObject
{
    Q_OBJECT
public:
    static constexpr double kWatchdogSeconds = 6.0;

    SessionIntroModel(MeboAppStateManager *state, WebScheduler *scheduler, QObject *parent = nullptr);
    ~SessionIntroModel() override;

    // The view came on screen: the watchdog starts counting.
    Q_INVOKABLE void shown();
    // The view goes away. An intro still playing then (the window closed) ends as the watchdog
    // would end it, so the session's timer does not wait for the window to reopen.
    Q_INVOKABLE void hidden();
    Q_INVOKABLE void handle(const QString &message);

    bool isWatching() const { return m_watchdog != 0; }

private:
    void restartWatchdog();
    void finish();

    QPointer<MeboAppStateManager> m_state;
    WebScheduler *m_scheduler;
    WebScheduler::Handle m_watchdog = 0;
    bool m_shown = false;
};
