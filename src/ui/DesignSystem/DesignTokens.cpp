/*
 * Converts colours between the plain Color and QColor, and hands the QML engine its token and rule
 * singletons. Each create() passes its object through owned(), so no engine deletes an object that
 * another may still use. The list and rule methods fetch a result from the design code and turn it
 * into types QML can hold, after checks for an absent tint or an empty box.
 */
#include "DesignTokens.h"

#include "DesktopAnimationSetting.h"
#include "design/GlassSwitch.h"
#include "design/PathGeometry.h"
#include "design/SurfaceRules.h"
#include "design/TextReveal.h"

#include <cmath>

QColor toQColor(const Color &c)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.opacity));
}

Color fromQColor(const QColor &q)
{
    // A QColor may be held as HSV or another model, so it becomes RGB before its channels are
    // read.
    const QColor c = q.toRgb();
    return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

namespace {
template <typename T> T *owned(T *instance)
{
    // Without this the engine would own what create() returns and delete it at its own end,
    // leaving the static pointer dangling for the next engine.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}
} // namespace

SquircleTokensQml *SquircleTokensQml::create(QQmlEngine *, QJSEngine *)
{
    static auto *instance = new SquircleTokensQml();
    return owned(instance);
}

QVariantList SquircleTokensQml::glowGradientColors(const QString &tab) const
{
    QVariantList out;
    for (const Color &c : SquircleTokens::glowGradientColors(tab))
        out.append(toQColor(c));
    return out;
}

QVariantList SquircleTokensQml::colorTokenList() const
{
    QVariantList out;
    for (const auto &[name, color] : SquircleTokens::colorTokens())
        out.append(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("color"), toQColor(color)}});
    return out;
}

SpacingQml *SpacingQml::create(QQmlEngine *, QJSEngine *)
{
    static auto *instance = new SpacingQml();
    return owned(instance);
}

PageWidthQml *PageWidthQml::create(QQmlEngine *, QJSEngine *)
{
    static auto *instance = new PageWidthQml();
    return owned(instance);
}

DesignRules *DesignRules::create(QQmlEngine *, QJSEngine *)
{
    static auto *instance = new DesignRules();
    return owned(instance);
}

QStringList DesignRules::revealWords(const QString &text) const
{
    return TextReveal::words(text);
}

double DesignRules::revealDelay(int index) const
{
    return TextReveal::delayFor(index);
}

double DesignRules::scaleClass(double dpr) const
{
    return DisplayScale::scaleClass(dpr);
}

double DesignRules::knobX(bool isOn, bool pressed) const
{
    return GlassSwitch::knobX(isOn, pressed);
}

double DesignRules::knobWidth(bool pressed) const
{
    return GlassSwitch::knobWidth(pressed);
}

QColor DesignRules::switchTint(const QVariant &tint, const QString &selectedTab) const
{
    std::optional<Color> t;
    if (tint.isValid() && !tint.isNull()) {
        const QColor c = tint.value<QColor>();
        // Text that names no colour gives an invalid QColor, which fromQColor() would read as
        // opaque black; it counts as no tint, as undefined and null do.
        if (c.isValid())
            t = fromQColor(c);
    }
    return toQColor(GlassSwitch::trackTint(t, selectedTab));
}

QString DesignRules::cardOutline(double width, double height, double radius) const
{
    // Written as !(x > 0) so that NaN is turned away along with zero and negative sizes.
    if (!(width > 0) || !(height > 0))
        return {};
    // A radius of -4 is drawn as 0, with square corners.
    return PathGeometry::svgPath(PathGeometry::continuousRoundedRect(QRectF(0, 0, width, height), std::max(0.0, radius)));
}

MotionPreference *MotionPreferenceForeign::create(QQmlEngine *, QJSEngine *)
{
    DesktopAnimationSetting::ensureWatching(MotionPreference::shared());
    return owned(MotionPreference::shared());
}
