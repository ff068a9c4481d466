#pragma once

#include "AdminPages.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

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
    // The page shown, by its title ("Overview", "System Health", "Admin Settings").
    Q_PROPERTY(QString page READ pageKey WRITE setPageKey NOTIFY pageChanged)
    Q_PROPERTY(QString title READ pageKey NOTIFY pageChanged)
    Q_PROPERTY(QString subtitle READ pageSubtitle NOTIFY pageChanged)
    Q_PROPERTY(int rangeDays READ rangeDays WRITE setRangeDays NOTIFY rangeChanged)
    // The window's place among rangeLabels, as the picker shows it.
    Q_PROPERTY(int rangeIndex READ rangeIndex WRITE setRangeIndex NOTIFY rangeChanged)
    Q_PROPERTY(QStringList rangeLabels READ rangeLabels CONSTANT)
    Q_PROPERTY(bool autoRefresh READ autoRefresh WRITE setAutoRefresh NOTIFY autoRefreshChanged)
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool applicationActive READ isApplicationActive WRITE setApplicationActive NOTIFY applicationActiveChanged)
    // The sidebar's sections: [{label, pages: [{page, icon}]}]; the settings page is below them.
    Q_PROPERTY(QVariantList groups READ groupList CONSTANT)
    Q_PROPERTY(QString settingsPage READ settingsPage CONSTANT)
    // By page title: {text, tone} with tone red (critical), amber (a warning) or muted.
    Q_PROPERTY(QVariantMap badges READ badgeMap NOTIFY badgesChanged)
    Q_PROPERTY(bool hasReply READ hasReply NOTIFY replyChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(QString refreshLabel READ refreshLabel NOTIFY loadingChanged)
    Q_PROPERTY(QString loadingText READ loadingText NOTIFY loadingChanged)
    // "Updated " and the reply's time of day; empty without one.
    Q_PROPERTY(QString updatedText READ updatedText NOTIFY replyChanged)
public:
    struct Services
    {
        AdminManager *admin = nullptr;
        AdminSnapshot *snapshot = nullptr;
        Preferences *prefs = nullptr;
        WebScheduler *scheduler = nullptr;
        // Back to Sarvel: the window's own pages.
        std::function<void()> leave;
    };

    static QString rangeKey(); // "admin.range"
    static QString autoRefreshKey(); // "admin.autoRefresh"

    explicit AdminConsoleModel(Services services, QObject *parent = nullptr);
    ~AdminConsoleModel() override;

    AdminPage page() const { return m_page; }
    void setPage(AdminPage page);
    QString pageKey() const;
    // Only a page's exact title switches pages.
    void setPageKey(const QString &key);
    QString pageSubtitle() const;
    AdminRange range() const;
    void setRange(AdminRange range);
    int rangeDays() const;
    // Only 7, 30 and 90 are stored.
    void setRangeDays(int days);
    int rangeIndex() const;
    // A place past the labels changes nothing.
    void setRangeIndex(int index);
    QStringList rangeLabels() const;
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
    QVariantMap badgeMap() const;

    QVariantList groupList() const;
    QString settingsPage() const;
    bool hasReply() const;
    bool isLoading() const;
    QString errorText() const;
    QString refreshLabel() const; // "Loading…" while a refresh shows its loader, else "Refresh"
    QString loadingText() const; // "Loading the overview…" or "Nothing loaded yet. Press Refresh."
    QString updatedText() const;

    // The Refresh button: a refresh that shows its loader and its errors.
    Q_INVOKABLE void refresh();
    // Back to Sarvel.
    Q_INVOKABLE void leave();

signals:
    void pageChanged();
    void rangeChanged();
    void autoRefreshChanged();
    void shownChanged();
    void applicationActiveChanged();
    void badgesChanged();
    void replyChanged();
    void loadingChanged();
    void errorChanged();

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
