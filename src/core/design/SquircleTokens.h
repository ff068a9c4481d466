#pragma once

#include "Color.h"

#include <QList>
#include <QString>

// The catalogue of corner radii and colours, and the per-tab theme lookups.
namespace SquircleTokens {

inline constexpr double radiusMicro = 8;
inline constexpr double radiusSmall = 12;
inline constexpr double radiusMedium = 16;
inline constexpr double radiusLarge = 22;
inline constexpr double radiusXL = 26;

inline constexpr Color obsidianBase = Color::rgb255(11, 11, 15);
inline constexpr Color obsidianSurface = Color::rgb255(18, 19, 26);
inline constexpr Color obsidianCard = Color::rgb255(23, 24, 34);
inline constexpr Color titaniumChassis = Color::rgb255(35, 38, 48);
inline constexpr Color titaniumBorder = {0.35, 0.35, 0.35, 0.3};
inline constexpr Color crystalEdgeHairline = Color::white(0.18);
inline constexpr Color logoMagenta = {0.88, 0.15, 0.45, 1};
inline constexpr Color logoViolet = {0.55, 0.2, 0.9, 1};
inline constexpr Color amberDashboard = Color::rgb255(217, 119, 6);
inline constexpr Color wineBurgundy = Color::rgb255(136, 19, 55);
inline constexpr Color restrainedRose = Color::rgb255(190, 18, 60);
inline constexpr Color emeraldCalendar = Color::rgb255(6, 78, 59);
inline constexpr Color mintAccent = Color::rgb255(16, 185, 129);
inline constexpr Color smokedNavy = Color::rgb255(30, 41, 59);
inline constexpr Color smokedAmber = Color::rgb255(245, 158, 11);
inline constexpr Color royalPlum = Color::rgb255(139, 92, 246);
inline constexpr Color vividNavy = Color::rgb255(51, 82, 199);
inline constexpr Color titaniumPlatinum = Color::rgb255(148, 163, 184);
inline constexpr Color textPrimary = Color::white(1);
inline constexpr Color textSecondary = Color::white(0.72);
inline constexpr Color textMuted = Color::white(0.45);
inline constexpr Color textGold = {0.95, 0.75, 0.35, 1};
inline constexpr Color glassScrimBase = {0.1, 0.1, 0.12, 0.6};
inline constexpr Color glassScrimRaised = {0.17, 0.17, 0.19, 0.6};

// Keys compare whole and case-sensitively; an unknown key gets the default row.
Color accentColor(const QString &tab);
Color bgTop(const QString &tab);
Color bgBottom(const QString &tab);
QList<Color> glowGradientColors(const QString &tab);
Color readableAccent(const QString &tab);

// Every token by its name, in declaration order, for views and the gallery.
QList<QPair<QString, Color>> colorTokens();
QList<QPair<QString, double>> radiusTokens();

} // namespace SquircleTokens

namespace Spacing {
inline constexpr double xs = 8;
inline constexpr double s = 12;
inline constexpr double m = 16;
inline constexpr double l = 24;
inline constexpr double xl = 32;
} // namespace Spacing

namespace PageWidth {
inline constexpr double wide = 1160;
inline constexpr double reading = 880;
inline constexpr double form = 720;
inline constexpr double margin = 28;

// The width a page column offers its content inside a content area `available` points wide.
double columnWidth(double maxWidth, double available);
} // namespace PageWidth
