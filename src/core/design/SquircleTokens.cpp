#include "SquircleTokens.h"

#include <algorithm>

namespace SquircleTokens {
namespace {

constexpr Color sky = Color::rgb255(56, 189, 248);
constexpr Color routinesGold = {0.9, 0.75, 0.35, 1};

struct ThemeRow
{
    const char *keys[2];
    Color accent;
    Color top;
    Color glow[3];
};

// The "assistant" accent lives outside this table: its other lookups use the default row.
const ThemeRow kThemes[] = {
    {{"dashboard", "new"}, restrainedRose, {0.09, 0.03, 0.05, 1}, {restrainedRose, logoMagenta, smokedAmber}},
    {{"focus", "session"}, logoViolet, {0.06, 0.04, 0.09, 1}, {logoViolet, logoMagenta, vividNavy}},
    {{"calendar", nullptr}, mintAccent, {0.03, 0.07, 0.05, 1}, {mintAccent, sky, vividNavy}},
    {{"analytics", "habits"}, smokedAmber, {0.05, 0.06, 0.09, 1}, {smokedAmber, amberDashboard, restrainedRose}},
    {{"artifacts", "notes"}, royalPlum, {0.07, 0.05, 0.10, 1}, {royalPlum, logoViolet, logoMagenta}},
    {{"customize", "settings"}, titaniumPlatinum, {0.05, 0.05, 0.07, 1}, {titaniumPlatinum, vividNavy, royalPlum}},
    {{"routines", nullptr}, routinesGold, {0.06, 0.05, 0.08, 1}, {routinesGold, smokedAmber, amberDashboard}},
    {{"usage", nullptr}, sky, {0.03, 0.06, 0.09, 1}, {sky, vividNavy, mintAccent}},
};

const ThemeRow kDefault = {{nullptr, nullptr}, logoViolet, obsidianBase, {logoViolet, vividNavy, royalPlum}};

const ThemeRow &row(const QString &tab)
{
    for (const ThemeRow &r : kThemes) {
        for (const char *key : r.keys) {
            if (key && tab == QLatin1String(key))
                return r;
        }
    }
    return kDefault;
}

} // namespace

Color accentColor(const QString &tab)
{
    if (tab == QLatin1String("assistant"))
        return Color::rgb255(251, 113, 88);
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
