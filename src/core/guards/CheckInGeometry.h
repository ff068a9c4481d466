#pragma once

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Where the check-in prompt and its glow sit, and how they are drawn.
namespace CheckInGeometry {

struct Notch
{
    double width = 180;
    double height = 0;
};

constexpr double kPromptWidth = 496;
constexpr double kAuroraHeight = 380;
constexpr double kCloseDelay = 0.45;

// Linux screens have no camera housing: the prompt hangs from an imitation of it, as tall as
// the top panel (the gap between the screen and its available area), at least 24 points.
Notch notchFor(const QRectF &screen, const QRectF &available);

QSizeF promptSize(const Notch &notch);
// A panel of `size` hung from the top centre of the screen, x rounded to a whole point.
QRectF anchoredFrame(const QSizeF &size, const QRectF &screen);

// The open card's shadow: black at 0.45, blurred by a radius of 22, 12 points down; none while
// closed. It fades with the card's opening.
constexpr double kShadowOpacity = 0.45;
constexpr double kShadowRadius = 22;
constexpr double kShadowOffsetY = 12;
// The open card's top corner radius: its sides stand this far in from the panel's.
constexpr double kEarRadius = 14;
// How far a blur of `radius` spreads past the shape it blurs (three box passes of half the
// radius each way).
double blurReach(double radius);
// The room the prompt's window keeps round its panel, so the open card's shadow is drawn whole:
// beside the card's sides and below its foot; none above (the screen's edge).
QMarginsF shadowRoom();
// The prompt's window: the panel hung from the top centre with the shadow's room round it.
QRectF promptWindowFrame(const Notch &notch, const QRectF &screen);
QRectF auroraFrame(const QRectF &screen);

// The card's outline as SVG path data: flares at the top, rounded corners at the bottom.
QString notchPath(const QRectF &rect, double topRadius, double bottomRadius);

struct Glow
{
    double x;
    double red, green, blue; // sRGB, opacity 1
    double phase;
};
const QList<Glow> &glows();

// The pointer's share of the screen width, 0 to 1; 0.5 without a usable screen.
double pointerFraction(double pointerX, const QRectF &screen);

// The rectangle of each glow's ellipse at time t (seconds) in a canvas of width w and height h.
QList<QRectF> glowEllipses(double t, double w, double h, double pointer, bool reduceMotion);

// The slider's value one arrow press on (direction -1 or +1): 5 points, kept within 0 to 100.
double stepProgress(double progress, int direction);
// The slider's whole percentage followed by "%".
QString percentText(double progress);

// "%d:%02d left" with minutes past 59 counted on.
QString timeLeft(qint64 secondsRemaining);

} // namespace CheckInGeometry
