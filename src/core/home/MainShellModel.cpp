#include "MainShellModel.h"

#include "design/MotionPreference.h"
#include "design/SquircleTokens.h"
#include "foundation/Pages.h"
#include "foundation/Preferences.h"
#include "foundation/WebScheduler.h"
#include "session/MeboAppStateManager.h"
#include "admin/AdminManager.h"

QString MainShellModel::pageFor(const QString &tab)
{
    const Pages::Page *page = Pages::shownFor(tab);
    return page ? QString(page->id) : QString(Pages::dashboard);
}

QString MainShellModel::contentFor(bool introPlaying, bool countdownPresented, const QString &tab)
{
    if (introPlaying)
        return kIntroContent;
    if (countdownPresented)
        return kCountdownContent;
    return pageFor(tab);
}

QString MainShellModel::identityFor(bool introPlaying, bool countdownPresented, const QString &tab)
{
    if (introPlaying)
        return kIntroContent;
    if (countdownPresented)
        return kCountdownContent;
    return tab;
}

int MainShellModel::fadeMillisecondsFor(const QString &content)
{
    return content == kIntroContent || content == kCountdownContent ? 300 : 220;
}

QString MainShellModel::preparedContentFor(const QString &content)
{
    return content == kIntroContent ? kCountdownContent : QString();
}

bool MainShellModel::adminMode(const QString &tab, bool isAdmin)
{
    return isAdmin && tab == Pages::admin;
}

// Only the page's own id tints it so: "new" shows the dashboard with the common tint.
double MainShellModel::tintDarkening(const QString &tab)
{
    const Pages::Page *page = Pages::byId(tab);
    return page ? page->tintDarkening : Pages::Page().tintDarkening;
}

double MainShellModel::tintOpacityFor(const QString &tab)
{
    const Pages::Page *page = Pages::byId(tab);
    return page ? page->tintOpacity : Pages::Page().tintOpacity;
}

MainShellModel::MainShellModel(MeboAppStateManager *state, AdminManager *admin, Preferences *prefs, MotionPreference *motion,
                               WebScheduler *scheduler, QObject *parent)
    : QObject(parent), m_state(state), m_admin(admin), m_prefs(prefs), m_motion(motion), m_scheduler(scheduler)
{
    const QVariant stored = m_prefs ? m_prefs->value(kCollapsedKey) : QVariant();
    m_collapsed = stored.typeId() == QMetaType::Bool && stored.toBool();
    connectState();
}

void MainShellModel::connectState()
{
    // The page changes where the state settles, never for a step of an operation on the way.
    auto refresh = [this] {
        if (m_state && m_state->isSettling())
            return;
        const QString c = content(), i = identity();
        if (c != m_lastContent || i != m_lastIdentity) {
            m_lastContent = c;
            m_lastIdentity = i;
            emit contentChanged();
        }
        const bool admin = isAdminMode();
        if (admin != m_lastAdminMode) {
            m_lastAdminMode = admin;
            emit isAdminModeChanged();
        }
        const QString tab = m_state ? m_state->selectedTab() : QString();
        if (tab != m_lastTab) {
            m_lastTab = tab;
            emit tintChanged();
        }
    };
    m_lastContent = content();
    m_lastIdentity = identity();
    m_lastAdminMode = isAdminMode();
    m_lastTab = m_state ? m_state->selectedTab() : QString();
    if (m_state) {
        connect(m_state, &MeboAppStateManager::selectedTabChanged, this, refresh);
        connect(m_state, &MeboAppStateManager::isSessionIntroPlayingChanged, this, refresh);
        connect(m_state, &MeboAppStateManager::isCountdownPresentedChanged, this, refresh);
        connect(m_state, &MeboAppStateManager::changesSettled, this, refresh);
    }
    if (m_admin)
        connect(m_admin, &AdminManager::isAdminChanged, this, refresh);
}

QString MainShellModel::content() const
{
    if (!m_state)
        return pageFor(QString());
    return contentFor(m_state->isSessionIntroPlaying(), m_state->isCountdownPresented(), m_state->selectedTab());
}

QString MainShellModel::identity() const
{
    if (!m_state)
        return QString();
    return identityFor(m_state->isSessionIntroPlaying(), m_state->isCountdownPresented(), m_state->selectedTab());
}

bool MainShellModel::isAdminMode() const
{
    return m_state && m_admin && adminMode(m_state->selectedTab(), m_admin->isAdmin());
}

QString MainShellModel::tintColor() const
{
    const QString tab = m_state ? m_state->selectedTab() : QString();
    return SquircleTokens::accentColor(tab).darkened(tintDarkening(tab)).hexRGB();
}

double MainShellModel::tintOpacity() const
{
    return tintOpacityFor(m_state ? m_state->selectedTab() : QString());
}

QString MainShellModel::toggleLabel() const
{
    return m_collapsed ? QStringLiteral("Expand the sidebar") : QStringLiteral("Collapse the sidebar");
}

bool MainShellModel::reduceMotion() const
{
    return m_motion && m_motion->reduceMotion();
}

void MainShellModel::toggleSidebar()
{
    if (m_railClosing)
        return;
    const bool reduce = reduceMotion();
    if (!reduce && m_collapsed) {
        setRailClosing(true);
        m_scheduler->after(kRailClosingSeconds, this, [this] {
            setRailClosing(false);
            setCollapsed(false, true);
        });
        return;
    }
    setCollapsed(!m_collapsed, !reduce);
}

void MainShellModel::setCollapsed(bool collapsed, bool animated)
{
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    if (m_animated != animated) {
        m_animated = animated;
        emit sidebarAnimatedChanged();
    }
    if (m_prefs)
        m_prefs->setValue(kCollapsedKey, collapsed);
    emit sidebarCollapsedChanged();
}

void MainShellModel::setRailClosing(bool closing)
{
    if (m_railClosing == closing)
        return;
    m_railClosing = closing;
    emit railClosingChanged();
}
