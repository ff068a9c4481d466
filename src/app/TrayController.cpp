#include "TrayController.h"

#include "SarvelLogoImage.h"
#include "TrayStatusItem.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include <utility>

TrayController::TrayController(SnapshotSource source, QMenu *menu, QObject *parent)
    : QObject(parent),
      m_source(std::move(source)),
      m_menu(menu),
      // Tray panels are dark on most desktops; the light padlock reads on them until the desktop
      // says otherwise (setDarkPanel).
      m_closed(SarvelLogo::menuBarIcon(false, true)),
      m_open(SarvelLogo::menuBarIcon(true, true))
{}

TrayController::~TrayController()
{
    delete m_fallback;
}

void TrayController::show()
{
    m_item = new TrayStatusItem(QDBusConnection::sessionBus(), this);
    connect(m_item, &TrayStatusItem::activated, this, [this](const QPoint &p) {
        m_lastClick = p;
        emit activated(p);
    });
    connect(m_item, &TrayStatusItem::contextMenuRequested, this, [this](const QPoint &p) {
        if (m_menu)
            m_menu->popup(p);
    });
    connect(m_item, &TrayStatusItem::publishFailed, this, &TrayController::useFallbackIcon);
    // A tray host that comes after the fallback icon shows the item, with its time: the
    // plain icon goes.
    connect(m_item, &TrayStatusItem::hostAccepted, this, &TrayController::dropFallbackIcon);
    if (!m_item->publish())
        useFallbackIcon();
    refresh();
}

void TrayController::dropFallbackIcon()
{
    if (!m_fallback)
        return;
    m_fallback->hide();
    delete std::exchange(m_fallback, nullptr);
}

void TrayController::setDarkPanel(bool dark)
{
    if (dark == m_darkPanel)
        return;
    m_darkPanel = dark;
    m_closed = SarvelLogo::menuBarIcon(false, dark);
    m_open = SarvelLogo::menuBarIcon(true, dark);
    // Draw the icon again on the next refresh.
    m_shown.time = QStringLiteral("-");
    refresh();
}

void TrayController::useFallbackIcon()
{
    if (m_fallback)
        return;
    m_fallback = new QSystemTrayIcon(m_closed);
    m_fallback->setContextMenu(m_menu);
    connect(m_fallback, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit activated(QPoint());
    });
    m_shown = {false, QStringLiteral("-")};
    refresh();
    m_fallback->show();
}

void TrayController::refresh()
{
    const MenuBarTimer::Snapshot snapshot = m_source ? m_source() : MenuBarTimer::Snapshot{};
    const MenuBarTimer::Label label = MenuBarTimer::label(snapshot);
    if (label == m_shown)
        return;
    const bool iconChanged = label.open != m_shown.open || m_shown.time == QLatin1String("-");
    m_shown = label;
    const QString tooltip = MenuBarTimer::tooltip(snapshot);
    const QIcon &icon = label.open ? m_open : m_closed;
    // The item keeps what it shows while no tray host reads it, for the host that comes.
    if (m_item) {
        if (iconChanged)
            m_item->setIcon(icon.pixmap(22, 22).toImage());
        m_item->setLabel(label.time);
        m_item->setToolTip(QStringLiteral("Sarvel"), label.time.isEmpty() ? QString() : tooltip);
    }
    if (m_fallback) {
        if (iconChanged)
            m_fallback->setIcon(icon);
        m_fallback->setToolTip(tooltip);
    }
}

QRect TrayController::iconGeometry() const
{
    if (m_fallback)
        return m_fallback->geometry();
    if (!m_lastClick.isNull())
        return QRect(m_lastClick, QSize(1, 1));
    return {};
}
