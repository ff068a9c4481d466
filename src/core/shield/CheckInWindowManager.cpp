#include "CheckInWindowManager.h"
#include "platform/Installed.h"

#include "foundation/Clock.h"

#include <QPointer>

#include <algorithm>

namespace {
CheckInWindowManager *g_shared = nullptr;
}

CheckInWindowManager::CheckInWindowManager(Clock *clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(closeDelayMs);
    connect(&m_closeTimer, &QTimer::timeout, this, &CheckInWindowManager::orderOutAfterClose);
}

CheckInWindowManager *CheckInWindowManager::shared()
{
    return installedInstance(g_shared, "CheckInWindowManager");
}

void CheckInWindowManager::setShared(CheckInWindowManager *instance)
{
    g_shared = instance;
}

void CheckInWindowManager::setIsSessionActive(bool on)
{
    if (on == m_isSessionActive)
        return;
    m_isSessionActive = on;
    emit isSessionActiveChanged();
}

void CheckInWindowManager::setHistory(const QList<CheckIn> &history)
{
    m_history = history;
    emit historyChanged();
}

QVariantList CheckInWindowManager::historyForViews() const
{
    QVariantList out;
    for (const CheckIn &c : m_history)
        out.append(QVariantMap{{QStringLiteral("id"), c.id.toString(QUuid::WithoutBraces)},
                               {QStringLiteral("date"), c.date},
                               {QStringLiteral("progress"), c.progress}});
    return out;
}

void CheckInWindowManager::beginSession()
{
    setIsSessionActive(true);
    setHistory({});
}

void CheckInWindowManager::endSession()
{
    setIsSessionActive(false);
    dismiss(true);
}

void CheckInWindowManager::setIsOpen(bool open)
{
    if (open == m_isOpen)
        return;
    m_isOpen = open;
    emit isOpenChanged();
}

void CheckInWindowManager::setPanelsShown(bool shown)
{
    if (shown == m_panelsShown)
        return;
    m_panelsShown = shown;
    emit panelsShownChanged();
}

void CheckInWindowManager::present()
{
    emit presented();
    if (m_isPresented)
        return;
    if (m_screenAvailable && !m_screenAvailable())
        return;
    // The content first lays out closed, then opens on the next turn of the event loop.
    setIsOpen(false);
    m_closeTimer.stop();
    emit promptShown();
    setPanelsShown(true);
    m_isPresented = true;
    emit isPresentedChanged();
    QPointer<CheckInWindowManager> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->m_isPresented)
                self->setIsOpen(true);
        },
        Qt::QueuedConnection);
}

void CheckInWindowManager::dismiss(bool animated)
{
    if (!m_isPresented)
        return;
    m_isPresented = false;
    emit isPresentedChanged();
    setIsOpen(false);
    if (animated)
        m_closeTimer.start();
    else
        orderOutAfterClose();
}

void CheckInWindowManager::orderOutAfterClose()
{
    m_closeTimer.stop();
    if (!m_isPresented)
        setPanelsShown(false);
}

void CheckInWindowManager::submit(int progress)
{
    const int clamped = std::clamp(progress, 0, 100);
    CheckIn c;
    c.date = m_clock->now();
    c.progress = clamped;
    m_history.append(c);
    emit historyChanged();
    emit submitted(clamped);
    dismiss(true);
}
