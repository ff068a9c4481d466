#include "LaunchAtLogin.h"

namespace {
LaunchAtLogin *g_shared = nullptr;
}

LaunchAtLogin::LaunchAtLogin(LoginItem *item, QObject *parent)
    : QObject(parent), m_item(item), m_status(Status(int(this->item()->status())))
{
}

LaunchAtLogin *LaunchAtLogin::shared()
{
    if (!g_shared)
        g_shared = new LaunchAtLogin();
    return g_shared;
}

void LaunchAtLogin::setShared(LaunchAtLogin *instance)
{
    g_shared = instance;
}

LoginItem *LaunchAtLogin::item() const
{
    return m_item ? m_item : LoginItem::shared();
}

void LaunchAtLogin::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void LaunchAtLogin::set(bool on)
{
    // Asked again even when the status already matches: the desktop may hold something else.
    QString error;
    const bool ok = on ? item()->registerItem(&error) : item()->unregisterItem(&error);
    if (!ok)
        qWarning("LaunchAtLogin: couldn't turn %s: %s", on ? "on" : "off", qPrintable(error));
    refresh();
}

void LaunchAtLogin::refresh()
{
    setStatus(Status(int(item()->status())));
}
