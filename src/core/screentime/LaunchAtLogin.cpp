#include "LaunchAtLogin.h"
#include "platform/Installed.h"
#include "foundation/LogCategories.h"

namespace {
LaunchAtLogin *g_shared = nullptr;
}

LaunchAtLogin::LaunchAtLogin(LoginItem *item, QObject *parent)
    : QObject(parent), m_item(item), m_status(Status(int(item->status())))
{}

LaunchAtLogin *LaunchAtLogin::shared()
{
    return installedInstance(g_shared, "LaunchAtLogin");
}

void LaunchAtLogin::setShared(LaunchAtLogin *instance)
{
    g_shared = instance;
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
    const bool ok = on ? m_item->registerItem(&error) : m_item->unregisterItem(&error);
    if (!ok)
        qCWarning(lcScreenTime, "LaunchAtLogin: couldn't turn %s: %s", on ? "on" : "off", qPrintable(error));
    refresh();
}

void LaunchAtLogin::refresh()
{
    setStatus(Status(int(m_item->status())));
}
