#pragma once

#include <QObject>
#include <optional>

class Preferences;

// Reduce Motion and Reduce Transparency: the desktop's setting, overridden by the application's
// own preference ("system" or absent follows the desktop, "on" and "off" force it).
class MotionPreference : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency NOTIFY reduceTransparencyChanged)
    Q_PROPERTY(QString reduceMotionOverride READ reduceMotionOverride WRITE setReduceMotionOverride NOTIFY reduceMotionChanged)

public:
    static inline const QString reduceMotionKey = QStringLiteral("accessibility.reduceMotion");
    static inline const QString reduceTransparencyKey = QStringLiteral("accessibility.reduceTransparency");

    explicit MotionPreference(Preferences *prefs, QObject *parent = nullptr);

    // The instance the application set; asserts when unset.
    static MotionPreference *shared();
    static void setShared(MotionPreference *instance);

    // The pure rule: an override of "on"/"off" wins; otherwise motion is reduced only when the
    // desktop says its animations are off. An unknown desktop setting counts as animations on.
    static bool resolve(const QString &override, std::optional<bool> desktopAnimationsEnabled);

    bool reduceMotion() const { return m_reduceMotion; }
    bool reduceTransparency() const { return m_reduceTransparency; }
    QString reduceMotionOverride() const;
    void setReduceMotionOverride(const QString &value);

    // Fed by the desktop reader whenever the desktop's animation setting is known or changes.
    void setDesktopAnimationsEnabled(std::optional<bool> enabled);
    // Fed by the desktop reader: whether the desktop asks for solid surfaces (unknown: no).
    void setDesktopReduceTransparency(std::optional<bool> reduce);

signals:
    void reduceMotionChanged();
    void reduceTransparencyChanged();

private:
    void recompute();

    Preferences *m_prefs;
    std::optional<bool> m_desktopAnimations;
    std::optional<bool> m_desktopReduceTransparency;
    bool m_reduceMotion = false;
    bool m_reduceTransparency = false;
};
