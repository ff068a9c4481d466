#pragma once

#include "design/DesktopAppearance.h"

#include <QObject>
#include <QVariant>
#include <optional>

#include <QDBusMessage>

class MotionPreference;

// Reads what the desktop says about motion, transparency and its colour scheme: the settings
// portal's appearance keys, GNOME's animation switch and KDE's animation speed, through the
// portal over D-Bus; GNOME's gsettings and KDE's kdeglobals where the portal lacks them. Follows
// later changes the portal announces.
class DesktopAnimationSetting : public QObject
{
    Q_OBJECT
public:
    explicit DesktopAnimationSetting(MotionPreference *target, QObject *parent = nullptr);

    // Starts one process-wide reader feeding `target` (once; later calls do nothing).
    static void ensureWatching(MotionPreference *target);
    // The process-wide reader, once started.
    static DesktopAnimationSetting *instance();

    // Unwraps the portal's reply (a variant, possibly nested in another).
    static QVariant unwrap(const QVariant &value);
    // The same, as a Boolean.
    static std::optional<bool> parseValue(const QVariant &value);
    // Parses gsettings output ("true\n", "false").
    static std::optional<bool> parseGsettings(const QByteArray &output);

    void start();
    const DesktopAppearance &appearance() const { return m_appearance; }
    // Whether the tray's panel is dark, by the running desktop and its colour scheme.
    bool darkPanel() const;

signals:
    void darkPanelChanged();

private slots:
    void onSettingChanged(const QDBusMessage &message);

private:
    void apply(const QString &ns, const QString &key, const QVariant &value);
    void publish();
    void readFallbacks();
    void readWithGsettings();
    void readKdeGlobals();

    MotionPreference *m_target;
    DesktopAppearance m_appearance;
    int m_pendingReads = 0;
    bool m_darkPanel = true;
};
