/*
 * Puts design constants and small view rules within reach of QML as singletons that hold no values
 * of their own: their getters and methods read or call the plain C++ design code, and colours
 * cross over through toQColor() and fromQColor(). The token properties are CONSTANT, so bindings
 * read them without a change signal. MotionPreference and IntroCover are classes declared
 * elsewhere, registered here through small structs that are not the QML types themselves.
 */
#pragma once

#include "design/BorderGlow.h"
#include "design/Color.h"
#include "design/GlassSwitch.h"
#include "design/IntroCover.h"
#include "design/MotionPreference.h"
#include "design/SquircleTokens.h"
#include "SharedSingleton.h"

#include <QColor>
#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// QColor keeps 16 bits a channel, so a round trip is close but not exact: 0.5 is stored as 32768
// of 65535 and comes back as about 0.500008. An opacity outside 0 to 1 gives an invalid QColor.
QColor toQColor(const Color &c);
// An invalid QColor reads as black at full opacity, with nothing in the result to mark it, so a
// caller that must tell the two apart tests isValid() first, as switchTint() does.
Color fromQColor(const QColor &c);

// The colour and radius tokens and the per-tab themes, for QML.
class SquircleTokensQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SquircleTokens)
    QML_SINGLETON

#define SARVEL_RADIUS(name)                                                                                                      \
    Q_PROPERTY(double name READ name CONSTANT)                                                                                   \
public:                                                                                                                          \
    double name() const                                                                                                          \
    {                                                                                                                            \
        return SquircleTokens::name;                                                                                             \
    }                                                                                                                            \
                                                                                                                                 \
private:
#define SARVEL_COLOR(name)                                                                                                       \
    Q_PROPERTY(QColor name READ name CONSTANT)                                                                                   \
public:                                                                                                                          \
    QColor name() const                                                                                                          \
    {                                                                                                                            \
        return toQColor(SquircleTokens::name);                                                                                   \
    }                                                                                                                            \
                                                                                                                                 \
private:

    SARVEL_RADIUS(radiusMicro)
    SARVEL_RADIUS(radiusSmall)
    SARVEL_RADIUS(radiusMedium)
    SARVEL_RADIUS(radiusLarge)
    SARVEL_RADIUS(radiusXL)
    SARVEL_COLOR(obsidianBase)
    SARVEL_COLOR(obsidianSurface)
    SARVEL_COLOR(obsidianCard)
    SARVEL_COLOR(titaniumChassis)
    SARVEL_COLOR(titaniumBorder)
    SARVEL_COLOR(crystalEdgeHairline)
    SARVEL_COLOR(logoMagenta)
    SARVEL_COLOR(logoViolet)
    SARVEL_COLOR(amberDashboard)
    SARVEL_COLOR(wineBurgundy)
    SARVEL_COLOR(restrainedRose)
    SARVEL_COLOR(emeraldCalendar)
    SARVEL_COLOR(mintAccent)
    SARVEL_COLOR(smokedNavy)
    SARVEL_COLOR(smokedAmber)
    SARVEL_COLOR(royalPlum)
    SARVEL_COLOR(vividNavy)
    SARVEL_COLOR(titaniumPlatinum)
    SARVEL_COLOR(textPrimary)
    SARVEL_COLOR(textSecondary)
    SARVEL_COLOR(textMuted)
    SARVEL_COLOR(textGold)
    SARVEL_COLOR(glassScrimBase)
    SARVEL_COLOR(glassScrimRaised)
#undef SARVEL_RADIUS
#undef SARVEL_COLOR

public:
    // Each macro above ends in `private:`, so access has to be opened again before this or the
    // engine could not call create().
    static SquircleTokensQml *create(QQmlEngine *, QJSEngine *);

    // The tab is an argument rather than state kept here, so a QML binding that passes the
    // selected tab is worked out again when that tab changes.
    Q_INVOKABLE QColor accentColor(const QString &tab) const
    {
        return toQColor(SquircleTokens::accentColor(tab));
    }
    Q_INVOKABLE QColor bgTop(const QString &tab) const
    {
        return toQColor(SquircleTokens::bgTop(tab));
    }
    QColor bgBottom(const QString &tab) const
    {
        return toQColor(SquircleTokens::bgBottom(tab));
    }
    Q_INVOKABLE QVariantList glowGradientColors(const QString &tab) const;
    Q_INVOKABLE QColor readableAccent(const QString &tab) const
    {
        return toQColor(SquircleTokens::readableAccent(tab));
    }
    // Name and colour of every token, in declaration order (the gallery's swatches).
    Q_INVOKABLE QVariantList colorTokenList() const;

    // The colour functions.
    Q_INVOKABLE QColor lightened(const QColor &c, double fraction) const
    {
        // Works on a copy: `c` is untouched and a new colour comes back. An invalid `c` enters the
        // maths as opaque black.
        return toQColor(fromQColor(c).lightened(fraction));
    }
    QColor darkened(const QColor &c, double fraction) const
    {
        return toQColor(fromQColor(c).darkened(fraction));
    }
    QString hexRGB(const QColor &c) const
    {
        return fromQColor(c).hexRGB();
    }
    Q_INVOKABLE QColor withOpacity(const QColor &c, double factor) const
    {
        return toQColor(fromQColor(c).withOpacity(factor));
    }

private:
    // Must stay private: given a public default constructor, the QML engine would use that instead
    // of create() and build an object of its own for each engine. The same holds for the other
    // singletons below.
    SquircleTokensQml() = default;
};

// The spacing steps for QML. The C++ name differs from the QML one, which leaves `Spacing::` in
// the getters to mean the plain design values.
class SpacingQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Spacing)
    QML_SINGLETON
    Q_PROPERTY(double xs READ xs CONSTANT)
    Q_PROPERTY(double s READ s CONSTANT)
    Q_PROPERTY(double m READ m CONSTANT)
    Q_PROPERTY(double l READ l CONSTANT)
    Q_PROPERTY(double xl READ xl CONSTANT)
public:
    static SpacingQml *create(QQmlEngine *, QJSEngine *);
    double xs() const { return Spacing::xs; }
    double s() const { return Spacing::s; }
    double m() const { return Spacing::m; }
    double l() const { return Spacing::l; }
    double xl() const { return Spacing::xl; }

private:
    SpacingQml() = default;
};

// Page column widths for QML, named apart from the plain PageWidth for the same reason as
// SpacingQml.
class PageWidthQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PageWidth)
    QML_SINGLETON
    Q_PROPERTY(double wide READ wide CONSTANT)
    Q_PROPERTY(double reading READ reading CONSTANT)
    Q_PROPERTY(double form READ form CONSTANT)
    Q_PROPERTY(double margin READ margin CONSTANT)
public:
    static PageWidthQml *create(QQmlEngine *, QJSEngine *);
    double wide() const { return PageWidth::wide; }
    double reading() const { return PageWidth::reading; }
    double form() const { return PageWidth::form; }
    double margin() const { return PageWidth::margin; }
    Q_INVOKABLE double columnWidth(double maxWidth, double available) const
    {
        return PageWidth::columnWidth(maxWidth, available);
    }

private:
    PageWidthQml() = default;
};

// The small rules views animate by: word splits, switch geometry, blur band fades.
class DesignRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double knobSpring READ knobSpring CONSTANT)
    Q_PROPERTY(double knobSpringDamping READ knobSpringDamping CONSTANT)
public:
    static DesignRules *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE QStringList revealWords(const QString &text) const;
    // The delay depends on the index alone, not on the text, so it can be asked for without
    // splitting the words again.
    Q_INVOKABLE double revealDelay(int index) const;
    // Nothing here watches the screen: the ratio is an argument, so a binding has to pass the
    // current one to follow a move to a display of another scale.
    Q_INVOKABLE double scaleClass(double devicePixelRatio) const;
    Q_INVOKABLE double knobX(bool isOn, bool pressed) const;
    // Takes `pressed` as knobX() does: give both the same value, so that the knob's place and
    // width belong to one state.
    Q_INVOKABLE double knobWidth(bool pressed) const;
    // This and the damping below are read from the same GlassSwitch::knobSpring(), so the pair
    // stays matched when it is tuned there.
    double knobSpring() const { return GlassSwitch::knobSpring().spring; }
    double knobSpringDamping() const { return GlassSwitch::knobSpring().damping; }
    // The tint is a QVariant so that QML may pass undefined or null for none;
    // GlassSwitch::trackTint() then has only the tab to go by.
    Q_INVOKABLE QColor switchTint(const QVariant &tint, const QString &selectedTab) const;
    double accentWashOpacity(bool prominent) const { return BorderGlow::accentWashOpacity(prominent); }
    // The card shape (continuous-curvature corners) of a box as SVG path data, for a QML Shape.
    Q_INVOKABLE QString cardOutline(double width, double height, double radius) const;

private:
    DesignRules() = default;
};

// Reduce Motion / Reduce Transparency for QML; views read them through the Motion singleton.
struct MotionPreferenceForeign
{
    Q_GADGET
    QML_FOREIGN(MotionPreference)
    QML_NAMED_ELEMENT(MotionPreference)
    QML_SINGLETON
public:
    // The engine calls this instead of constructing a MotionPreference, so QML is given the object
    // that shared() returns to C++.
    static MotionPreference *create(QQmlEngine *, QJSEngine *);
};

// Registers IntroCover as a QML singleton in the same foreign way, with SharedSingleton as its
// base in place of a create() written here.
struct IntroCoverForeign : SharedSingleton<IntroCover>
{
    Q_GADGET
    QML_FOREIGN(IntroCover)
    QML_NAMED_ELEMENT(IntroCover)
    QML_SINGLETON
};
