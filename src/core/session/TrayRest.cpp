#include "TrayRest.h"

int TrayRest::delayFromEnvironment()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("SARVEL_REST_AFTER", &ok);
    return ok && seconds >= 0 ? seconds : 60;
}

TrayRest::TrayRest(Services services, QObject *parent) : QObject(parent), m_s(services)
{
    Q_ASSERT(m_s.scheduler);
}

TrayRest::~TrayRest()
{
    if (m_pending)
        m_s.scheduler->cancel(m_pending);
}

void TrayRest::setViewsLoaded(bool loaded)
{
    m_viewsLoaded = m_viewsLoaded || loaded;
    reconsider();
}

void TrayRest::setWindowsOpen(bool open)
{
    if (open == m_windowsOpen)
        return;
    m_windowsOpen = open;
    reconsider();
}

void TrayRest::setHold(const QString &what, bool held)
{
    const bool had = m_holds.contains(what);
    if (held == had)
        return;
    if (held)
        m_holds.insert(what);
    else
        m_holds.remove(what);
    // Anything that starts or ends resets the count: the quiet is measured from the last change.
    if (m_pending) {
        m_s.scheduler->cancel(m_pending);
        m_pending = 0;
    }
    reconsider();
}

void TrayRest::postpone()
{
    if (m_pending) {
        m_s.scheduler->cancel(m_pending);
        m_pending = 0;
    }
    reconsider();
}

bool TrayRest::quiet() const
{
    return m_s.delaySeconds > 0 && m_viewsLoaded && !m_windowsOpen && m_holds.isEmpty();
}

void TrayRest::reconsider()
{
    if (!quiet()) {
        if (m_pending) {
            m_s.scheduler->cancel(m_pending);
            m_pending = 0;
        }
        return;
    }
    if (m_pending)
        return;
    m_pending = m_s.scheduler->after(m_s.delaySeconds, this, [this] {
        m_pending = 0;
        if (quiet())
            emit restDue();
    });
}
