#pragma once

#include "AdminPages.h"

#include <QObject>
#include <QPointer>

class AdminManager;
class AdminSnapshot;
class Preferences;
class WebScheduler;

// The console's own state: the page shown, the chart window and the live switch (kept for
// every account on this computer), the sidebar's badges, and the refresh rhythm. While the
// console is shown and live refresh is on, a silent refresh follows one second after the last
// one ended, only while Sarvel is the active application.
class AdminConsoleModel : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        AdminManager *admin = nullptr;
        AdminSnapshot *snapshot = nullptr;
        Preferences *prefs = nullptr;
        WebScheduler *scheduler = nullptr;
    };

    static QString rangeKey();       // "admin.range"
    static QString autoRefreshKey(); // "admin.autoRefresh"

    explicit AdminConsoleModel(Services services, QObject *parent = nullptr);
    ~AdminConsoleModel() override;

    AdminPage page() const { return m_page; }
    void setPage(AdminPage page);
    AdminRange range() const;
    void setRange(AdminRange range);
    bool autoRefresh() const;
    void setAutoRefresh(bool on);

    // The console is on screen in an open window; nothing is sent otherwise.
    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    // Sarvel is the application in front.
    bool isApplicationActive() const { return m_active; }
    void setApplicationActive(bool active);

    struct Badge
    {
        qint64 count = 0;
        enum class Tone { Critical, Warning, Muted } tone = Tone::Muted;
        bool operator==(const Badge &) const = default;
    };
    // Overview: critical and warning alerts; Users: the accounts; no badge without a reply.
    std::optional<Badge> badge(AdminPage page) const;

signals:
    void pageChanged();
    void rangeChanged();
    void autoRefreshChanged();
    void shownChanged();
    void badgesChanged();

private:
    void restartLoop();
    void arm();
    void tick(quint64 generation);

    Services m_s;
    AdminPage m_page = AdminPage::Overview;
    bool m_shown = false;
    bool m_active = false;
    // Bumped whenever the loop stops or starts afresh: a timer or a refresh end of an earlier
    // loop re-arms nothing.
    quint64 m_loop = 0;
    bool m_waitingForRefresh = false;
    quint64 m_timer = 0;
};
