#include "SquircleTokens.h"

#include "foundation/Pages.h"

#include <algorithm>
#include <utility>

namespace SquircleTokens {
namespace {

constexpr Color sky = Color::rgb255(56, 189, 248);
constexpr Color routinesGold = {0.9, 0.75, 0.35, 1};

struct ThemeRow
{
    const char *key;
    Color accent;
    Color top;
    Color glow[3];
};

// By the accent key of a page (Pages) or of a theme that is no page.
const ThemeRow kThemes[] = {
    {"rose", restrainedRose, {0.09, 0.03, 0.05, 1}, {restrainedRose, logoMagenta, smokedAmber}},
    {"violet", logoViolet, {0.06, 0.04, 0.09, 1}, {logoViolet, logoMagenta, vividNavy}},
    {"mint", mintAccent, {0.03, 0.07, 0.05, 1}, {mintAccent, sky, vividNavy}},
    {"amber", smokedAmber, {0.05, 0.06, 0.09, 1}, {smokedAmber, amberDashboard, restrainedRose}},
    {"plum", royalPlum, {0.07, 0.05, 0.10, 1}, {royalPlum, logoViolet, logoMagenta}},
    {"platinum", titaniumPlatinum, {0.05, 0.05, 0.07, 1}, {titaniumPlatinum, vividNavy, royalPlum}},
    {"gold", routinesGold, {0.06, 0.05, 0.08, 1}, {routinesGold, smokedAmber, amberDashboard}},
    {"sky", sky, {0.03, 0.06, 0.09, 1}, {sky, vividNavy, mintAccent}},
    // An accent of its own on the default background and glow.
    {"coral", Color::rgb255(251, 113, 88), obsidianBase, {logoViolet, vividNavy, royalPlum}},
};

// Themed tabs that are no page.
const std::pair<const char *, const char *> kOtherTabs[] = {{"session", "violet"}, {"routines", "gold"}};

const ThemeRow kDefault = {nullptr, logoViolet, obsidianBase, {logoViolet, vividNavy, royalPlum}};

QString accentKey(const QString &tab)
{
    if (const Pages::Page *page = Pages::markedFor(tab))
        return page->accentKey;
    for (const auto &[other, key] : kOtherTabs) {
        if (tab == QLatin1String(other))
            return QLatin1String(key);
    }
    return {};
}

const ThemeRow &row(const QString &tab)
{
    const QString key = accentKey(tab);
    for (const ThemeRow &r : kThemes) {
        if (key == QLatin1String(r.key))
            return r;
    }
    return kDefault;
}

} // namespace

Color accentColor(const QString &tab)
{
    return row(tab).accent;
}

Color bgTop(const QString &tab)
{
    return row(tab).top;
}

Color bgBottom(const QString &)
{
    return Color::rgb255(8, 8, 11);
}

QList<Color> glowGradientColors(const QString &tab)
{
    const ThemeRow &r = row(tab);
    return {r.glow[0], r.glow[1], r.glow[2]};
}

Color readableAccent(const QString &tab)
{
    return accentColor(tab).lightened(0.45);
}

QList<QPair<QString, Color>> colorTokens()
{
    return {
        {QStringLiteral("obsidianBase"), obsidianBase},     {QStringLiteral("obsidianSurface"), obsidianSurface},
        {QStringLiteral("obsidianCard"), obsidianCard},     {QStringLiteral("titaniumChassis"), titaniumChassis},
        {QStringLiteral("titaniumBorder"), titaniumBorder}, {QStringLiteral("crystalEdgeHairline"), crystalEdgeHairline},
        {QStringLiteral("logoMagenta"), logoMagenta},       {QStringLiteral("logoViolet"), logoViolet},
        {QStringLiteral("amberDashboard"), amberDashboard}, {QStringLiteral("wineBurgundy"), wineBurgundy},
        {QStringLiteral("restrainedRose"), restrainedRose}, {QStringLiteral("emeraldCalendar"), emeraldCalendar},
        {QStringLiteral("mintAccent"), mintAccent},         {QStringLiteral("smokedNavy"), smokedNavy},
        {QStringLiteral("smokedAmber"), smokedAmber},       {QStringLiteral("royalPlum"), royalPlum},
        {QStringLiteral("vividNavy"), vividNavy},           {QStringLiteral("titaniumPlatinum"), titaniumPlatinum},
        {QStringLiteral("textPrimary"), textPrimary},       {QStringLiteral("textSecondary"), textSecondary},
        {QStringLiteral("textMuted"), textMuted},           {QStringLiteral("textGold"), textGold},
        {QStringLiteral("glassScrimBase"), glassScrimBase}, {QStringLiteral("glassScrimRaised"), glassScrimRaised},
    };
}

QList<QPair<QString, double>> radiusTokens()
{
    return {{QStringLiteral("radiusMicro"), radiusMicro},
            {QStringLiteral("radiusSmall"), radiusSmall},
            {QStringLiteral("radiusMedium"), radiusMedium},
            {QStringLiteral("radiusLarge"), radiusLarge},
            {QStringLiteral("radiusXL"), radiusXL}};
}

} // namespace SquircleTokens

double PageWidth::columnWidth(double maxWidth, double available)
{
    return std::max(0.0, std::min(maxWidth, available - 2 * margin));
}
