#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

// What the desktop says about motion, transparency and its colours, gathered from the settings
// it publishes (the settings portal's keys, GNOME's and KDE's own). Each value is unknown until
// a source reports it.
class DesktopAppearance
{
public:
    static inline const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
    static inline const QString gnomeNamespace = QStringLiteral("org.gnome.desktop.interface");
    static inline const QString kdeNamespace = QStringLiteral("org.kde.kdeglobals.KDE");

    // The keys read, as (namespace, key) pairs.
    static QList<QPair<QString, QString>> keys();

    // Stores a value the portal reported for one key; false when the key is not one of ours or
    // the value has the wrong type (it is then ignored).
    bool apply(const QString &ns, const QString &key, const QVariant &value);

    // False when any source asks for less motion (the portal's reduced-motion, GNOME's switch, a
    // KDE animation speed of 0); true when a source is known and none does; unknown otherwise.
    std::optional<bool> animationsEnabled() const;
    // The portal's high contrast asks for solid surfaces; unknown without it.
    std::optional<bool> reduceTransparency() const;
    // Whether the tray sits on a dark panel: GNOME's top bar is always dark; elsewhere the panel
    // follows the colour scheme, dark unless the desktop prefers light.
    bool darkPanel(const QString &currentDesktop) const;

    // AnimationDurationFactor from the [KDE] group of a kdeglobals file.
    static std::optional<double> parseKdeGlobals(const QByteArray &text);

    void setGnomeAnimations(std::optional<bool> v) { m_gnomeAnimations = v; }
    void setKdeAnimationFactor(std::optional<double> v) { m_kdeFactor = v; }
    std::optional<double> kdeAnimationFactor() const { return m_kdeFactor; }
    std::optional<uint> colorScheme() const { return m_colorScheme; }

private:
    std::optional<bool> m_gnomeAnimations;
    std::optional<double> m_kdeFactor;
    std::optional<uint> m_reducedMotion;
    std::optional<uint> m_contrast;
    std::optional<uint> m_colorScheme;
};
