#include "DesktopAppearance.h"

#include <QList>
#include <QPair>

QList<QPair<QString, QString>> DesktopAppearance::keys()
{
    return {{appearanceNamespace, QStringLiteral("reduced-motion")},
            {appearanceNamespace, QStringLiteral("contrast")},
            {appearanceNamespace, QStringLiteral("color-scheme")},
            {gnomeNamespace, QStringLiteral("enable-animations")},
            {kdeNamespace, QStringLiteral("AnimationDurationFactor")}};
}

namespace {
std::optional<uint> asUInt(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::LongLong: {
        const qlonglong n = v.toLongLong();
        if (n < 0 || n > 0xffff)
            return std::nullopt;
        return uint(n);
    }
    default:
        return std::nullopt;
    }
}
} // namespace

bool DesktopAppearance::apply(const QString &ns, const QString &key, const QVariant &value)
{
    if (ns == appearanceNamespace) {
        const auto n = asUInt(value);
        if (!n)
            return false;
        if (key == QLatin1String("reduced-motion"))
            m_reducedMotion = n;
        else if (key == QLatin1String("contrast"))
            m_contrast = n;
        else if (key == QLatin1String("color-scheme"))
            m_colorScheme = n;
        else
            return false;
        return true;
    }
    if (ns == gnomeNamespace && key == QLatin1String("enable-animations")) {
        if (value.userType() != QMetaType::Bool)
            return false;
        m_gnomeAnimations = value.toBool();
        return true;
    }
    if (ns == kdeNamespace && key == QLatin1String("AnimationDurationFactor")) {
        // KDE publishes the factor as a number, or as the text of one.
        bool ok = false;
        double f = 0;
        if (value.userType() == QMetaType::QString)
            f = value.toString().toDouble(&ok);
        else if (value.userType() == QMetaType::Double || asUInt(value))
            f = value.toDouble(&ok);
        if (!ok || !(f >= 0) || f > 1000)
            return false;
        m_kdeFactor = f;
        return true;
    }
    return false;
}

std::optional<bool> DesktopAppearance::animationsEnabled() const
{
    const bool portalReduces = m_reducedMotion && *m_reducedMotion == 1;
    const bool gnomeOff = m_gnomeAnimations && !*m_gnomeAnimations;
    const bool kdeOff = m_kdeFactor && *m_kdeFactor == 0;
    if (portalReduces || gnomeOff || kdeOff)
        return false;
    if (m_reducedMotion || m_gnomeAnimations || m_kdeFactor)
        return true;
    return std::nullopt;
}

std::optional<bool> DesktopAppearance::reduceTransparency() const
{
    if (!m_contrast)
        return std::nullopt;
    return *m_contrast == 1;
}

bool DesktopAppearance::darkPanel(const QString &currentDesktop) const
{
    const QStringList desktops = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive))
        return true;
    return !(m_colorScheme && *m_colorScheme == 2);
}

std::optional<double> DesktopAppearance::parseKdeGlobals(const QByteArray &text)
{
    bool inKde = false;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inKde = line == "[KDE]";
            continue;
        }
        if (!inKde)
            continue;
        const int eq = line.indexOf('=');
        if (eq < 0 || line.left(eq).trimmed() != "AnimationDurationFactor")
            continue;
        bool ok = false;
        const double f = line.mid(eq + 1).trimmed().toDouble(&ok);
        if (ok && f >= 0 && f <= 1000)
            return f;
        return std::nullopt;
    }
    return std::nullopt;
}
