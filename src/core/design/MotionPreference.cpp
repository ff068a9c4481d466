#include "MotionPreference.h"
#include "platform/Installed.h"

#include "foundation/Preferences.h"

#include <QPointer>

namespace {
QPointer<MotionPreference> g_shared;
}

MotionPreference::MotionPreference(Preferences *prefs, QObject *parent) : QObject(parent), m_prefs(prefs)
{
    if (m_prefs) {
        connect(m_prefs, &Preferences::valueChanged, this, [this](const QString &key) {
            if (key == reduceMotionKey || key == reduceTransparencyKey)
                recompute();
        });
    }
    recompute();
}

MotionPreference *MotionPreference::shared()
{
    return installedInstance(g_shared.data(), "MotionPreference");
}

void MotionPreference::setShared(MotionPreference *instance)
{
    g_shared = instance;
}

bool MotionPreference::resolve(const QString &override, std::optional<bool> desktopAnimationsEnabled)
{
    if (override == QLatin1String("on"))
        return true;
    if (override == QLatin1String("off"))
        return false;
    return desktopAnimationsEnabled.has_value() && !*desktopAnimationsEnabled;
}

QString MotionPreference::reduceMotionOverride() const
{
    return m_prefs ? m_prefs->stringValue(reduceMotionKey, QStringLiteral("system")) : QStringLiteral("system");
}

void MotionPreference::setReduceMotionOverride(const QString &value)
{
    if (!m_prefs)
        return;
    if (value == QLatin1String("on") || value == QLatin1String("off"))
        m_prefs->setValue(reduceMotionKey, value);
    else
        m_prefs->remove(reduceMotionKey);
    recompute();
}

void MotionPreference::setDesktopAnimationsEnabled(std::optional<bool> enabled)
{
    m_desktopAnimations = enabled;
    recompute();
}

void MotionPreference::setDesktopReduceTransparency(std::optional<bool> reduce)
{
    m_desktopReduceTransparency = reduce;
    recompute();
}

void MotionPreference::recompute()
{
    const bool motion = resolve(reduceMotionOverride(), m_desktopAnimations);
    // A stored preference decides; without one the desktop does.
    const bool transparency = m_prefs && m_prefs->contains(reduceTransparencyKey)
        ? m_prefs->boolValue(reduceTransparencyKey, false)
        : m_desktopReduceTransparency.value_or(false);
    if (motion != m_reduceMotion) {
        m_reduceMotion = motion;
        emit reduceMotionChanged();
    }
    if (transparency != m_reduceTransparency) {
        m_reduceTransparency = transparency;
        emit reduceTransparencyChanged();
    }
}
