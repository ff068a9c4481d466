#include "AdminConsoleModel.h"

#include "AdminData.h"
#include "AdminManager.h"
#include "AdminSnapshot.h"
#include "AdminTone.h"
#include "foundation/DateText.h"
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
    if (m_s.snapshot) {
        connect(m_s.snapshot, &AdminSnapshot::changed, this, &AdminConsoleModel::badgesChanged);
        connect(m_s.snapshot, &AdminSnapshot::changed, this, &AdminConsoleModel::replyChanged);
    }
    if (m_s.admin) {
        connect(m_s.admin, &AdminManager::isLoadingChanged, this, &AdminConsoleModel::loadingChanged);
        connect(m_s.admin, &AdminManager::errorChanged, this, &AdminConsoleModel::errorChanged);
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

QString AdminConsoleModel::pageKey() const
{
    return AdminPages::title(m_page);
}

void AdminConsoleModel::setPageKey(const QString &key)
{
    if (const auto page = AdminPages::fromTitle(key))
        setPage(*page);
}

QString AdminConsoleModel::pageSubtitle() const
{
    return AdminPages::subtitle(m_page);
}

int AdminConsoleModel::rangeDays() const
{
    return AdminRanges::days(range());
}

void AdminConsoleModel::setRangeDays(int days)
{
    if (const auto r = AdminRanges::fromDays(days))
        setRange(*r);
}

int AdminConsoleModel::rangeIndex() const
{
    return AdminRanges::indexOf(range());
}

void AdminConsoleModel::setRangeIndex(int index)
{
    if (const auto r = AdminRanges::at(index))
        setRange(*r);
}

QStringList AdminConsoleModel::rangeLabels() const
{
    QStringList labels;
    for (AdminRange r : AdminRanges::all())
        labels.append(AdminRanges::label(r));
    return labels;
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
    if (m_active == active)
        return;
    m_active = active;
    emit applicationActiveChanged();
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
    return Badge{count, alerts.first().level == AdminData::Alert::Level::Critical ? Badge::Tone::Critical : Badge::Tone::Warning};
}

QVariantMap AdminConsoleModel::badgeMap() const
{
    QVariantMap map;
    for (AdminPage page : AdminPages::all()) {
        const auto b = badge(page);
        if (!b)
            continue;
        using T = AdminTone::Tone;
        const T tone = b->tone == Badge::Tone::Critical ? T::Red : b->tone == Badge::Tone::Warning ? T::Amber : T::Muted;
        map.insert(AdminPages::title(page),
                   QVariantMap{{QStringLiteral("text"), QString::number(b->count)}, {QStringLiteral("tone"), int(tone)}});
    }
    return map;
}

QVariantList AdminConsoleModel::groupList() const
{
    QVariantList groups;
    for (const AdminPages::Group &g : AdminPages::groups()) {
        QVariantList pages;
        for (AdminPage p : g.pages)
            pages.append(QVariantMap{{QStringLiteral("page"), AdminPages::title(p)}, {QStringLiteral("icon"), AdminPages::icon(p)}});
        groups.append(QVariantMap{{QStringLiteral("label"), g.label}, {QStringLiteral("pages"), pages}});
    }
    return groups;
}

QString AdminConsoleModel::settingsPage() const
{
    return AdminPages::title(AdminPage::Settings);
}

bool AdminConsoleModel::hasReply() const
{
    return m_s.snapshot && m_s.snapshot->hasReply();
}

bool AdminConsoleModel::isLoading() const
{
    return m_s.admin && m_s.admin->isLoading();
}

QString AdminConsoleModel::errorText() const
{
    return m_s.admin ? m_s.admin->errorText() : QString();
}

QString AdminConsoleModel::refreshLabel() const
{
    return isLoading() ? QStringLiteral("Loading…") : QStringLiteral("Refresh");
}

QString AdminConsoleModel::loadingText() const
{
    return isLoading() ? QStringLiteral("Loading the overview…") : QStringLiteral("Nothing loaded yet. Press Refresh.");
}

QString AdminConsoleModel::updatedText() const
{
    if (!m_s.snapshot || !m_s.snapshot->data().generatedAt)
        return {};
    return QStringLiteral("Updated ") + DateText::shortTime(*m_s.snapshot->data().generatedAt);
}

void AdminConsoleModel::refresh()
{
    if (m_s.admin)
        m_s.admin->refresh(false);
}

void AdminConsoleModel::leave()
{
    if (m_s.leave)
        m_s.leave();
}
