#pragma once

#include "guards/MenuBarTimer.h"

#include <QIcon>
#include <QObject>
#include <functional>

class QMenu;
class QSystemTrayIcon;
class TrayStatusItem;

// The tray item: the padlock and the time left. Published as our own StatusNotifierItem so
// hosts that show labels show the time; elsewhere a plain tray icon with the time in its tooltip.
class TrayController : public QObject
{
    Q_OBJECT
public:
    using SnapshotSource = std::function<MenuBarTimer::Snapshot()>;

    TrayController(SnapshotSource source, QMenu *menu, QObject *parent = nullptr);
    ~TrayController() override;

    void show();
    // Reads the session again and updates icon, label and tooltip when they changed.
    void refresh();

    // The padlock drawn for a dark panel (light) or a light one (dark).
    void setDarkPanel(bool dark);

    // Where the panel should drop from; empty when unknown.
    QRect iconGeometry() const;

signals:
    void activated(const QPoint &pos);

private:
    void useFallbackIcon();
    void dropFallbackIcon();

    SnapshotSource m_source;
    QMenu *m_menu;
    TrayStatusItem *m_item = nullptr;
    QSystemTrayIcon *m_fallback = nullptr;
    QPoint m_lastClick;
    MenuBarTimer::Label m_shown{false, QStringLiteral("-")};
    bool m_darkPanel = true;
    QIcon m_closed;
    QIcon m_open;
};
