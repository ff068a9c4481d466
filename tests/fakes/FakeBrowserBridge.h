#pragma once

#include "FakeScriptRunner.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

// Test stand-in for the browser bridge behind the script runner: browsers connect and go when
// the test says, and each change is told as the real bridge tells it, later, on the notices'
// thread. The permission probe answers as the application's runner does: 0 connected, -1743 set
// up but not connected, -1744 not set up. Asked from any thread.
class FakeBrowserBridge : public FakeScriptRunner
{
public:
    int automationPermission(bool isBrowser, bool isRunning) const override
    {
        if (!isRunning)
            return NotRunning;
        QMutexLocker lock(&m_lock);
        return !isBrowser || !m_connected.isEmpty() ? 0 : NotPermitted;
    }
    int automationPermission(const QString &appId, bool isBrowser, bool isRunning) const override
    {
        if (!isRunning)
            return NotRunning;
        if (!isBrowser)
            return 0;
        QMutexLocker lock(&m_lock);
        return m_connected.contains(appId) ? 0 : m_setUp.contains(appId) ? NotPermitted : WouldRequireConsent;
    }
    BrowserConnectionNotices *connectionNotices() const override { return &m_notices; }

    void setUp(const QString &browser)
    {
        QMutexLocker lock(&m_lock);
        m_setUp.insert(browser);
    }
    // The browser's extension connects (`on`) or goes.
    void setConnected(const QString &browser, bool on)
    {
        {
            QMutexLocker lock(&m_lock);
            if (on)
                m_connected.insert(browser);
            else
                m_connected.remove(browser);
        }
        QMetaObject::invokeMethod(&m_notices, &BrowserConnectionNotices::changed, Qt::QueuedConnection);
    }

private:
    mutable QMutex m_lock;
    QSet<QString> m_connected;
    QSet<QString> m_setUp;
    mutable BrowserConnectionNotices m_notices;
};
