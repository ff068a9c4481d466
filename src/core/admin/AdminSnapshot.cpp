#include "AdminSnapshot.h"
#include "platform/Installed.h"

#include "AdminManager.h"

namespace {
AdminSnapshot *g_shared = nullptr;
}

AdminSnapshot::AdminSnapshot(AdminManager *admin, const Clock *clock, QString updateHost, std::optional<QTimeZone> zone,
                             QObject *parent)
    : QObject(parent), m_admin(admin), m_clock(clock), m_updateHost(std::move(updateHost)), m_zone(std::move(zone))
{
    if (m_admin)
        connect(m_admin, &AdminManager::overviewChanged, this, &AdminSnapshot::rebuild);
    rebuild();
}

AdminSnapshot::~AdminSnapshot()
{
    if (g_shared == this)
        g_shared = nullptr;
}

AdminSnapshot *AdminSnapshot::shared()
{
    return installedInstance(g_shared, "AdminSnapshot");
}

void AdminSnapshot::setShared(AdminSnapshot *instance)
{
    g_shared = instance;
}

void AdminSnapshot::rebuild()
{
    const QJsonObject overview = m_admin ? m_admin->overview() : QJsonObject();
    m_data = AdminData(overview, {m_clock, m_zone.value_or(QTimeZone::systemTimeZone()), m_updateHost});
    m_hasReply = !overview.isEmpty();
    ++m_generation;
    emit changed();
}
