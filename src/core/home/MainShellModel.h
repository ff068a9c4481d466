#pragma once

#include "design/SpringMotion.h"

#include <QObject>
#include <QPointer>
#include <QString>

class AdminManager;
class MeboAppStateManager;
class MotionPreference;
class Preferences;
class WebScheduler;

// The signed-in window's shell: which page the content panel shows, the panel's tint, whether
// the admin console takes the window, and the sidebar's collapsed and closing states.
class MainShellModel : public QObject
{
    Q_OBJECT
    // The page key of the content panel: "intro", "countdown", or a page of the table.
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    // Changes exactly when the panel's view is replaced.
    Q_PROPERTY(QString identity READ identity NOTIFY contentChanged)
    // How long the old view fades out as the new one fades in.
    Q_PROPERTY(int fadeMilliseconds READ fadeMilliseconds NOTIFY contentChanged)
    // The view made out of sight beneath the panel's view while it shows, to take its place whole
    // when it comes; empty when none is.
    Q_PROPERTY(QString preparedContent READ preparedContent NOTIFY contentChanged)
    Q_PROPERTY(bool isAdminMode READ isAdminMode NOTIFY isAdminModeChanged)
    Q_PROPERTY(QString tintColor READ tintColor NOTIFY tintChanged)
    Q_PROPERTY(double tintOpacity READ tintOpacity NOTIFY tintChanged)
    Q_PROPERTY(bool sidebarCollapsed READ sidebarCollapsed NOTIFY sidebarCollapsedChanged)
    Q_PROPERTY(bool railClosing READ railClosing NOTIFY railClosingChanged)
    // Whether the last change of `sidebarCollapsed` is to be animated (not under Reduce Motion).
    // Published before the change it governs, so a view reads it afresh whatever its binding order.
    Q_PROPERTY(bool sidebarAnimated READ sidebarAnimated NOTIFY sidebarAnimatedChanged)
    Q_PROPERTY(QString toggleLabel READ toggleLabel NOTIFY sidebarCollapsedChanged)
    // The sidebar's change of width: response 0.45 s, damping fraction 1.
    Q_PROPERTY(double sidebarSpring READ sidebarSpring CONSTANT)
    Q_PROPERTY(double sidebarSpringDamping READ sidebarSpringDamping CONSTANT)
public:
    static inline const QString kCollapsedKey = QStringLiteral("sidebar.collapsed");
    static constexpr double kRailClosingSeconds = 0.6;
    // The panel's views that are no page, by their names in ShellPages.qml.
    static inline const QString kIntroContent = QStringLiteral("intro");
    static inline const QString kCountdownContent = QStringLiteral("countdown");

    // The page a tab shows; "admin" (reached only by a non-administrator) and every tab outside
    // the table show the dashboard.
    static QString pageFor(const QString &tab);
    // The intro wins over the countdown, the countdown over the tab's page.
    static QString contentFor(bool introPlaying, bool countdownPresented, const QString &tab);
    static QString identityFor(bool introPlaying, bool countdownPresented, const QString &tab);
    static bool adminMode(const QString &tab, bool isAdmin);
    // 300 ms to and from the intro or the countdown, 220 ms between pages.
    static int fadeMillisecondsFor(const QString &content);
    // While the intro plays, the countdown it hands over to.
    static QString preparedContentFor(const QString &content);
    // How far the tab's accent is darkened behind the panel, and the tint's opacity.
    static double tintDarkening(const QString &tab);
    static double tintOpacityFor(const QString &tab);

    MainShellModel(MeboAppStateManager *state, AdminManager *admin, Preferences *prefs, MotionPreference *motion,
                   WebScheduler *scheduler, QObject *parent = nullptr);

    QString content() const;
    QString identity() const;
    int fadeMilliseconds() const { return fadeMillisecondsFor(content()); }
    QString preparedContent() const { return preparedContentFor(content()); }
    bool isAdminMode() const;
    QString tintColor() const;
    double tintOpacity() const;
    bool sidebarCollapsed() const { return m_collapsed; }
    bool railClosing() const { return m_railClosing; }
    bool sidebarAnimated() const { return m_animated; }
    QString toggleLabel() const;
    double sidebarSpring() const { return SpringMotion::forResponse(0.45, 1.0).spring; }
    double sidebarSpringDamping() const { return SpringMotion::forResponse(0.45, 1.0).damping; }

    // The switch between the expanded sidebar and the rail. Collapsing is immediate; expanding
    // first lets the rail close for 0.6 s, unless motion is reduced. Presses while the rail
    // closes are ignored.
    Q_INVOKABLE void toggleSidebar();

signals:
    void contentChanged();
    void isAdminModeChanged();
    void tintChanged();
    void sidebarCollapsedChanged();
    void sidebarAnimatedChanged();
    void railClosingChanged();

private:
    void connectState();
    void setCollapsed(bool collapsed, bool animated);
    void setRailClosing(bool closing);
    bool reduceMotion() const;

    QPointer<MeboAppStateManager> m_state;
    QPointer<AdminManager> m_admin;
    Preferences *m_prefs;
    QPointer<MotionPreference> m_motion;
    WebScheduler *m_scheduler;
    bool m_collapsed = false;
    bool m_railClosing = false;
    bool m_animated = true;
    QString m_lastContent;
    QString m_lastIdentity;
    bool m_lastAdminMode = false;
    QString m_lastTab;
};
