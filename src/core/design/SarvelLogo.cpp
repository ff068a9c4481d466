#include "SarvelLogo.h"

#include <cmath>

namespace SarvelLogo {
namespace {

PathElement move(double x, double y)
{
    return {PathElement::MoveTo, {x, y}, {}, {}, {}, 0};
}
PathElement line(double x, double y)
{
    return {PathElement::LineTo, {x, y}, {}, {}, {}, 0};
}
PathElement cubic(double x, double y, double c1x, double c1y, double c2x, double c2y)
{
    return {PathElement::CubicTo, {x, y}, {c1x, c1y}, {c2x, c2y}, {}, 0};
}
PathElement quad(double x, double y, double cx, double cy)
{
    return {PathElement::QuadTo, {x, y}, {cx, cy}, {}, {}, 0};
}
PathElement close()
{
    return {PathElement::Close, {}, {}, {}, {}, 0};
}

// A corner as 14 equal chords; the current point already sits on the arc's start.
void arc(PathElements &p, double cx, double cy, double from, double to)
{
    constexpr double radius = 13;
    for (int i = 1; i <= 14; ++i) {
        const double angle = from + (to - from) * i / 14;
        p.append(line(cx + radius * std::cos(angle), cy + radius * std::sin(angle)));
    }
}

PathElements buildTrace()
{
    const double legFoot = 56 - std::sqrt(160.0);
    PathElements p;
    p << move(33, legFoot) << line(33, 32) << cubic(50, 15, 33, 22.5, 40.5, 15) << cubic(67, 32, 59.5, 15, 67, 22.5)
      << line(67, legFoot);
    arc(p, 64, 56, -1.3379281485368144, 0);
    p << line(77, 72);
    arc(p, 64, 72, 0, M_PI / 2);
    p << line(36, 85);
    arc(p, 36, 72, M_PI / 2, M_PI);
    p << line(23, 56);
    arc(p, 36, 56, M_PI, 4.479520802126608);
    p << close();
    return p;
}

} // namespace

const PathElements &tracePath()
{
    static const PathElements path = buildTrace();
    return path;
}

const PathElements &shackleCenterLine()
{
    static const PathElements path = {move(33, 45), line(33, 32), cubic(50, 15, 33, 22.5, 40.5, 15),
                                      cubic(67, 32, 59.5, 15, 67, 22.5), line(67, 45)};
    return path;
}

const PathElements &body()
{
    static const PathElements path = [] {
        PathElements p;
        p.append({PathElement::RoundedRect, {}, {}, {}, QRectF(23, 43, 54, 42), 13});
        p.append({PathElement::Ellipse, {}, {}, {}, QRectF(45.5, 54.5, 9, 9), 0});
        p << move(47.8, 61) << line(46.5, 71) << quad(48, 72.5, 46.5, 72.5) << line(52, 72.5) << quad(53.5, 71, 53.5, 72.5)
          << line(52.2, 61) << close();
        return p;
    }();
    return path;
}

const PathElements &squareShackleCenterLine()
{
    static const PathElements path = {move(33, 45), line(33, 22),         quad(39, 16, 33, 16),
                                      line(61, 16), quad(67, 22, 67, 16), line(67, 45)};
    return path;
}

const PathElements &squareBody()
{
    static const PathElements path = [] {
        PathElements p;
        p.append({PathElement::RoundedRect, {}, {}, {}, QRectF(21, 43, 58, 42), 4});
        p.append({PathElement::Rect, {}, {}, {}, QRectF(46.5, 55, 7, 17), 0});
        return p;
    }();
    return path;
}

const QList<PathGeometry::Polyline> &traceLines()
{
    static const QList<PathGeometry::Polyline> lines = PathGeometry::flatten(tracePath(), 32);
    return lines;
}

QByteArray appIconSvg()
{
    // The tile fills the icon but for a small margin, as desktop icons do; the padlock takes 62 %
    // of it, as in the sidebar.
    constexpr double margin = 4, tile = 100 - 2 * margin, logo = tile * 0.62, offset = margin + (tile - logo) / 2;
    const QString num = QString::number(offset, 'g', 6), scale = QString::number(logo / 100, 'g', 6);
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 100 100\">"
                          "<defs><linearGradient id=\"tile\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
                          "<stop offset=\"0\" stop-color=\"#915ffa\"/><stop offset=\"1\" stop-color=\"#310d80\"/>"
                          "</linearGradient></defs>"
                          "<path d=\"%1\" fill=\"url(#tile)\"/>"
                          "<g transform=\"translate(%2 %2) scale(%3)\">"
                          "<path d=\"%4\" fill=\"none\" stroke=\"#ffffff\" stroke-opacity=\"0.92\" stroke-width=\"%5\"/>"
                          "<path d=\"%6\" fill=\"#ffffff\" fill-opacity=\"0.92\" fill-rule=\"evenodd\"/>"
                          "</g></svg>\n")
        .arg(PathGeometry::svgPath(PathGeometry::continuousRoundedRect(QRectF(margin, margin, tile, tile), 22)), num, scale,
             PathGeometry::svgPath(squareShackleCenterLine()), QString::number(squareShackleLineWidth),
             PathGeometry::svgPath(squareBody()))
        .toUtf8();
}

} // namespace SarvelLogo
