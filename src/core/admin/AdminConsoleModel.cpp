#include "AdminConsoleModel.h"

#include "AdminData.h"
#include "AdminManager.h"
#include "AdminSnapshot.h"
#include "foundation/Preferences.h"
#include "foundation/WebScheduler.h"

QString AdminConsoleModel::rangeKey()
{
    return QStringLiteral("admin.range");
}

QString AdminConsoleModel::autoRefreshKey()
{
    return QStringLiteral("admin.autoRefresh");
}

AdminConsoleModel::AdminConsoleModel(Services services, QObject *parent) : QObject(parent), m_s(services)
{
    if (m_s.snapshot)
        connect(m_s.snapshot, &AdminSnapshot::changed, this, &AdminConsoleModel::badgesChanged);
    if (m_s.admin) {
        connect(m_s.admin, &AdminManager::refreshFinished, this, [this] {
            if (!m_waitingForRefresh)
                return;
            m_waitingForRefresh = false;
            arm();
        });
    }
    if (m_s.prefs) {
        connect(m_s.prefs, &Preferences::valueChanged, this, [this](const QString &key) {
            if (key == rangeKey())
                emit rangeChanged();
            else if (key == autoRefreshKey()) {
                emit autoRefreshChanged();
                restartLoop();
            }
        });
    }
}

AdminConsoleModel::~AdminConsoleModel()
{
    if (m_s.scheduler && m_timer)
        m_s.scheduler->cancel(m_timer);
}

void AdminConsoleModel::setPage(AdminPage page)
{
    if (m_page == page)
        return;
    m_page = page;
    emit pageChanged();
}

AdminRange AdminConsoleModel::range() const
{
    return AdminRanges::fromStored(m_s.prefs ? m_s.prefs->intValue(rangeKey(), 30) : 30);
}

void AdminConsoleModel::setRange(AdminRange range)
{
    if (m_s.prefs)
        m_s.prefs->setValue(rangeKey(), AdminRanges::days(range));
}

bool AdminConsoleModel::autoRefresh() const
{
    return m_s.prefs ? m_s.prefs->boolValue(autoRefreshKey(), true) : true;
}

void AdminConsoleModel::setAutoRefresh(bool on)
{
    if (m_s.prefs)
        m_s.prefs->setValue(autoRefreshKey(), on);
}

void AdminConsoleModel::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    if (m_shown) {
        m_page = AdminPage::Overview;
        emit pageChanged();
        // The held reply shows at once; without one, the loader and a refresh that says so.
        if (m_s.admin && m_s.admin->overview().isEmpty())
            m_s.admin->refresh(false);
    }
    emit shownChanged();
    restartLoop();
}

void AdminConsoleModel::setApplicationActive(bool active)
{
    // The loop keeps its rhythm in the background and skips its refreshes there.
    m_active = active;
}

void AdminConsoleModel::restartLoop()
{
    ++m_loop;
    m_waitingForRefresh = false;
    if (m_s.scheduler && m_timer) {
        m_s.scheduler->cancel(m_timer);
        m_timer = 0;
    }
    if (m_shown && autoRefresh())
        arm();
}

void AdminConsoleModel::arm()
{
    if (!m_s.scheduler || !m_shown || !autoRefresh())
        return;
    const quint64 loop = m_loop;
    m_timer = m_s.scheduler->after(1.0, this, [this, loop] { tick(loop); });
}

void AdminConsoleModel::tick(quint64 loop)
{
    m_timer = 0;
    if (loop != m_loop || !m_shown || !autoRefresh())
        return;
    // Another refresh (the button, the first load) is running: this one would return at once.
    if (!m_active || !m_s.admin || m_s.admin->isFetching()) {
        arm();
        return;
    }
    m_waitingForRefresh = true;
    m_s.admin->refresh(true);
}

std::optional<AdminConsoleModel::Badge> AdminConsoleModel::badge(AdminPage page) const
{
    if (!m_s.snapshot || !m_s.snapshot->hasReply())
        return std::nullopt;
    const AdminData &data = m_s.snapshot->data();
    if (page == AdminPage::Users)
        return Badge{data.users.size(), Badge::Tone::Muted};
    if (page != AdminPage::Overview)
        return std::nullopt;
    const QList<AdminData::Alert> alerts = data.alerts();
    qint64 count = 0;
    for (const AdminData::Alert &a : alerts)
        count += a.level != AdminData::Alert::Level::Info;
    if (count == 0)
        return std::nullopt;
    return Badge{count, alerts.first().level == AdminData::Alert::Level::Critical ? Badge::Tone::Critical
                                                                                 : Badge::Tone::Warning};
}
