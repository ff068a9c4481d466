/*
 * Draws the home screens' animated and decorative items: glowing fibres, a sign-in backdrop, and a
 * receipt with its printer body and slot. The fibres and the backdrop turn computed points into
 * scene-graph triangles in updatePaintNode(), while the receipt items use QPainter. The fibres
 * drive themselves: a scheduled callback moves the time on, asks for a repaint and schedules the
 * next one. One routine, paintReceipt(), draws the paper both for the flat item and for the
 * snapshot that the falling item cuts into slices. Soft glows are painted into images, blurred and
 * laid beneath the shapes.
 */
#include "DrawingItems.h"

#include "AppFont.h"
#include "ImageBlur.h"
#include "PainterPaths.h"
#include "design/PathGeometry.h"
#include "design/SquircleTokens.h"
#include "foundation/ReferenceDate.h"
#include "foundation/WebScheduler.h"
#include "home/GhostFibers.h"
#include "home/ReceiptIntroModel.h"
#include "home/SignInBackdrop.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGTextureMaterial>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {
QColor qcolor(const Color &c)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.opacity));
}

// A negative radius counts as zero, so callers may subtract an inset from a radius without
// checking it.
QPainterPath roundedShape(const QRectF &r, double radius)
{
    return PainterPaths::toPainterPath(PathGeometry::continuousRoundedRect(r, std::max(0.0, radius)));
}

// `shape` (in an item of `size`) filled with `color`, blurred as `glow` asks and moved down by
// its offset: an image of the item's size to draw under the shape.
QImage glowImage(const QSize &size, const QPainterPath &shape, QColor color, const ReceiptPaper::Glow &glow)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is blurred.
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        // The glow's opacity replaces any alpha the colour came with.
        color.setAlphaF(float(glow.opacity));
        g.translate(0, glow.dy);
        g.fillPath(shape, color);
    }
    return ImageBlur::blurred(img, glow.radius);
}

// Each point is multiplied by `scale`, so at 0.25 the point (40, 8) lands on (10, 2). No points
// give an empty path.
QPainterPath polyline(const QList<QPointF> &points, double scale = 1)
{
    QPainterPath p;
    if (points.isEmpty())
        return p;
    p.moveTo(points.first() * scale);
    for (qsizetype i = 1; i < points.size(); ++i)
        p.lineTo(points.at(i) * scale);
    return p;
}
} // namespace

GhostFibersItem::GhostFibersItem(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    // Starts from the clock, so an item that is never set running still shows the fibres at a real
    // moment.
    m_time = ReferenceDate::toSeconds(QDateTime::currentDateTimeUtc());
}

GhostFibersItem::~GhostFibersItem()
{
    // The pending callback captures this item, so it must not outlive it.
    if (m_frameHandle)
        WebScheduler::system()->cancel(m_frameHandle);
}

void GhostFibersItem::setLineColor(const QColor &c)
{
    if (m_line == c)
        return;
    m_line = c;
    emit changed();
    update();
}

void GhostFibersItem::setGlowColor(const QColor &c)
{
    if (m_glow == c)
        return;
    m_glow = c;
    emit changed();
    update();
}

void GhostFibersItem::setLayers(int n)
{
    if (m_layers == n)
        return;
    m_layers = n;
    emit changed();
    update();
}

// Turning on starts the chain of frames and turning off cancels the one that is waiting. The
// handle is zero whenever no frame is pending, which scheduleFrame() relies on.
void GhostFibersItem::setRunning(bool on)
{
    if (m_running == on)
        return;
    m_running = on;
    emit changed();
    if (on) {
        scheduleFrame();
    } else if (m_frameHandle) {
        WebScheduler::system()->cancel(m_frameHandle);
        m_frameHandle = 0;
    }
}

void GhostFibersItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The drawing is in item coordinates, so a move alone needs no new frame.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void GhostFibersItem::scheduleFrame()
{
    // At most one frame is pending; a second call while one waits would otherwise start a second
    // chain.
    if (m_frameHandle || !m_running)
        return;
    // The delay is worked out afresh from the current height for each frame, so a resize changes
    // the pace from the next scheduling on.
    m_frameHandle = WebScheduler::system()->after(GhostFibers::frameSeconds(height()), this, [this] {
        // Cleared first, since scheduleFrame() below returns at once while a handle is set.
        m_frameHandle = 0;
        // Time is read from the clock rather than added up, so a late frame skips ahead and does
        // not slow the motion.
        m_time = ReferenceDate::toSeconds(QDateTime::currentDateTimeUtc());
        update();
        scheduleFrame();
    });
}

namespace {
// A box blur of radius `r` over one line of `n` values `step` apart, in place; `line` is scratch.
void boxLine(uchar *data, int n, qsizetype step, int r, std::vector<int> &line)
{
    // The values are copied out because the window still needs originals that the loop has already
    // overwritten.
    line.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        line[size_t(i)] = data[i * step];
    const int span = 2 * r + 1;
    int sum = 0;
    // The window of the first value reaches from 0 to r, cut short if the line is shorter.
    for (int i = 0; i <= r && i < n; ++i)
        sum += line[size_t(i)];
    for (int i = 0; i < n; ++i) {
        data[i * step] = uchar(sum / span);
        // Slides the window on to i + 1: the value entering on the right is added and the one
        // leaving on the left is taken off, so the cost does not grow with r.
        if (i + r + 1 < n)
            sum += line[size_t(i + r + 1)];
        if (i - r >= 0)
            sum -= line[size_t(i - r)];
    }
}
} // namespace

// Paints the fibres' glow at a quarter of the size, with glowPad() image pixels of room on each
// side for the blur to spill into. The result is premultiplied, or null when there are no fibres
// or no area.
QImage GhostFibersItem::glowImage(int layers, QSizeF size, double t, QColor glow)
{
    // updatePaintNode() enlarges the image by 4, the inverse of this factor, so the two have to
    // change together.
    const double q = 0.25, w = size.width(), h = size.height();
    const auto fibers = GhostFibers::fibers(layers, w, h, t);
    if (fibers.isEmpty() || w <= 0 || h <= 0)
        return {};
    // Every stroke has the glow's colour, so the layer is one alpha channel times that colour:
    // paint and blur the alpha alone (the blur radius and the line width shrink with the layer),
    // then colour it.
    const int pad = glowPad();
    // Rounded up so that a part pixel is kept: a width of 401 gives 101 pixels plus the padding.
    QImage alpha(QSize(int(std::ceil(w * q)) + 2 * pad, int(std::ceil(h * q)) + 2 * pad), QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter g(&alpha);
        g.setRenderHint(QPainter::Antialiasing);
        g.translate(pad, pad);
        for (const auto &f : fibers) {
            // Only the pen's alpha matters in this format; a fibre's weight sets how strong its
            // glow is.
            g.setPen(QPen(QColor(0, 0, 0, std::clamp(int(std::lround(255 * GhostFibers::kGlowOpacity * f.weight)), 0, 255)),
                          GhostFibers::kGlowWidth * q));
            g.drawPath(polyline(f.points, q));
        }
    }
    // Three box passes of this size approximate a Gaussian of the blur's radius.
    const int r = int(std::lround(GhostFibers::kGlowBlur * q / 2));
    const int iw = alpha.width(), ih = alpha.height();
    // Rows may be padded at the end, so the step from one row to the next is the stride and not
    // the width.
    const qsizetype stride = alpha.bytesPerLine();
    uchar *bits = alpha.bits();
    std::vector<int> line;
    // With r at 0 a pass would leave each value as it was, so the passes are skipped.
    for (int pass = 0; pass < 3 && r > 0; ++pass) {
        // A box blur splits into rows and then columns; the same routine does both, with a step of
        // 1 along a row and of one stride down a column.
        for (int y = 0; y < ih; ++y)
            boxLine(bits + y * stride, iw, 1, r, line);
        for (int x = 0; x < iw; ++x)
            boxLine(bits + x, ih, stride, r, line);
    }
    QImage out(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    const double ga = glow.alphaF();
    // An alpha has only 256 values, so each premultiplied colour is worked out once. For an opaque
    // glow with red 200, alpha 128 gives k of about 0.502 and so red 100, alpha 128.
    quint32 lut[256];
    for (int a = 0; a < 256; ++a) {
        const double k = ga * a / 255.0;
        lut[a] = qRgba(int(std::lround(glow.red() * k)), int(std::lround(glow.green() * k)), int(std::lround(glow.blue() * k)),
                       int(std::lround(255 * k)));
    }
    for (int y = 0; y < ih; ++y) {
        const uchar *src = alpha.constScanLine(y);
        auto *dst = reinterpret_cast<quint32 *>(out.scanLine(y));
        for (int x = 0; x < iw; ++x)
            dst[x] = lut[src[x]];
    }
    return out;
}

// Finds the parts of the image worth drawing: it is cut into tiles of 4 by 4 pixels, and
// neighbouring tiles in a row that hold something are joined into one rectangle. In an image 10
// wide, lit pixels at x = 5 and x = 9 in the top row give one run from 4 to the edge, 6 wide.
QList<QRect> GhostFibersItem::glowRuns(const QImage &image)
{
    constexpr int tile = 4;
    QList<QRect> out;
    const int iw = image.width(), ih = image.height();
    for (int ty = 0; ty < ih; ty += tile) {
        // Tiles at the bottom and right edges are cut to what is left of the image.
        const int th = std::min(tile, ih - ty);
        int runStart = -1;
        for (int tx = 0; tx < iw; tx += tile) {
            const int tw = std::min(tile, iw - tx);
            // One pixel that is not fully clear is enough, and the search stops there.
            bool lit = false;
            for (int y = ty; y < ty + th && !lit; ++y) {
                const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
                for (int x = tx; x < tx + tw && !lit; ++x)
                    lit = qAlpha(row[x]) != 0;
            }
            if (lit && runStart < 0)
                runStart = tx;
            // The first empty tile closes the run; it is not part of it.
            if (!lit && runStart >= 0) {
                out.append(QRect(runStart, ty, tx - runStart, th));
                runStart = -1;
            }
        }
        // A run still open at the end of the row reaches to the image's edge.
        if (runStart >= 0)
            out.append(QRect(runStart, ty, iw - runStart, th));
    }
    return out;
}

namespace {
// Appends an antialiased stroke of `width` along `points` as triangles: a full-strength core and
// a ramp of one device pixel (`fringe`) to nothing on either side, so the stroke covers as much
// as a painted line of that width.
void appendStroke(QList<QSGGeometry::ColoredPoint2D> &vertices, QList<quint32> &indices, const QList<QPointF> &points,
                  double width, double fringe, QColor color)
{
    const qsizetype n = points.size();
    if (n < 2)
        return;
    // Distances from the centre line to the end of the full colour and to the end of the ramp. A
    // width of 1.5 with a fringe of 0.5 gives 0.5 and 1: the core covers 1, and the two ramps, at
    // half strength on average, the other 0.5.
    double core = width / 2 - fringe / 2, outer = width / 2 + fringe / 2, alpha = color.alphaF();
    if (core < 0) { // thinner than the ramp: a fainter ramp with no core
        // Keeps the coverage equal to the width: a width of 0.25 with a fringe of 0.5 halves the
        // alpha, and two ramps of 0.5 then cover 0.25 together.
        alpha *= width / fringe;
        core = 0;
        outer = fringe;
    }
    // The vertex colour material expects premultiplied colours, so red, green and blue are scaled
    // by the alpha too.
    const auto premultiplied = [&](double a) {
        const auto u = [](double v) { return uchar(std::clamp(std::lround(v * 255), 0L, 255L)); };
        return std::array<uchar, 4>{u(color.redF() * a), u(color.greenF() * a), u(color.blueF() * a), u(a)};
    };
    const auto solid = premultiplied(alpha), clear = premultiplied(0);
    // Several strokes share one vertex list, so this stroke's indices start after those already
    // there.
    const quint32 first = quint32(vertices.size());
    for (qsizetype i = 0; i < n; ++i) {
        // The direction at a point runs from the point before it to the one after; at either end
        // the point itself stands in for the missing neighbour.
        const QPointF tangent = points.at(std::min(i + 1, n - 1)) - points.at(std::max<qsizetype>(i - 1, 0));
        const double length = std::hypot(tangent.x(), tangent.y());
        // Coinciding neighbours give no direction, so a fixed normal avoids dividing by zero.
        const QPointF normal = length > 0 ? QPointF(-tangent.y() / length, tangent.x() / length) : QPointF(0, 1);
        const QPointF p = points.at(i);
        // Four vertices lie across the stroke at each point: clear, solid, solid, clear.
        const double offsets[4] = {-outer, -core, core, outer};
        for (int k = 0; k < 4; ++k) {
            const auto &c = (k == 0 || k == 3) ? clear : solid;
            QSGGeometry::ColoredPoint2D v;
            v.set(float(p.x() + normal.x() * offsets[k]), float(p.y() + normal.y() * offsets[k]), c[0], c[1], c[2], c[3]);
            vertices.append(v);
        }
    }
    for (qsizetype i = 0; i + 1 < n; ++i) {
        // Each pair of neighbouring points is joined by three quads of two triangles: ramp, core,
        // ramp. Three points thus make 12 vertices and 36 indices.
        const quint32 a = first + quint32(4 * i), b = a + 4;
        for (quint32 k = 0; k < 3; ++k)
            indices << a + k << a + k + 1 << b + k << a + k + 1 << b + k + 1 << b + k;
    }
}

// Textured quads over `GhostFibersItem::glowRuns(image)`, `scale` times their size and moved
// by `origin`.
QSGGeometry *glowTiles(const QImage &image, double scale, QPointF origin)
{
    QList<QSGGeometry::TexturedPoint2D> vertices;
    const int iw = image.width(), ih = image.height();
    for (const QRect &run : GhostFibersItem::glowRuns(image)) {
        const float x0 = float(origin.x() + run.left() * scale), y0 = float(origin.y() + run.top() * scale);
        // QRect::right() and bottom() name the last pixel inside, hence the + 1. A run from 4 that
        // is 6 wide ends at 10, so at scale 4 it spans 16 to 40 from the origin.
        const float x1 = float(origin.x() + (run.right() + 1) * scale), y1 = float(origin.y() + (run.bottom() + 1) * scale);
        // Texture coordinates are fractions of the whole image, so each quad shows just its own
        // part.
        const float u0 = float(run.left()) / iw, v0 = float(run.top()) / ih;
        const float u1 = float(run.right() + 1) / iw, v1 = float(run.bottom() + 1) / ih;
        QSGGeometry::TexturedPoint2D p[6];
        p[0].set(x0, y0, u0, v0);
        p[1].set(x1, y0, u1, v0);
        p[2].set(x0, y1, u0, v1);
        p[3].set(x1, y0, u1, v0);
        p[4].set(x1, y1, u1, v1);
        p[5].set(x0, y1, u0, v1);
        for (const auto &v : p)
            vertices.append(v);
    }
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), int(vertices.size()));
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    std::copy(vertices.cbegin(), vertices.cend(), geometry->vertexDataAsTexturedPoint2D());
    return geometry;
}

// The glow's tiles under the lines' geometry.
class FibresNode : public QSGNode
{
public:
    FibresNode()
    {
        // The texture is drawn at four times its size, and linear filtering keeps the enlarged
        // pixels from showing.
        glowMaterial.setFiltering(QSGTexture::Linear);
        glowMaterial.setHorizontalWrapMode(QSGTexture::ClampToEdge);
        glowMaterial.setVerticalWrapMode(QSGTexture::ClampToEdge);
        glow.setMaterial(&glowMaterial);
        appendChildNode(&glow);
        lines.setMaterial(&linesMaterial);
        appendChildNode(&lines);
    }
    // The two child nodes are members, so they are detached before the base destructor, which
    // deletes the children it owns.
    ~FibresNode() override { removeAllChildNodes(); }
    // The material holds only a plain pointer to the texture. Declared before it, the texture is
    // destroyed after it.
    std::unique_ptr<QSGTexture> texture;
    QSGTextureMaterial glowMaterial;
    QSGGeometryNode glow;
    QSGVertexColorMaterial linesMaterial;
    QSGGeometryNode lines;
};
} // namespace

// Runs while the GUI thread is blocked, so it can read the members that the setters and the frame
// callback write. Each call builds the glow texture and both geometries again and reuses only the
// node.
QSGNode *GhostFibersItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<FibresNode *>(old);
    const double w = width(), h = height();
    // Layers, size and time are the same ones glowImage() gets below, so the lines lie exactly on
    // their glow.
    const auto fibers = GhostFibers::fibers(m_layers, w, h, m_time);
    const QImage glow = glowImage(m_layers, QSizeF(w, h), m_time, m_glow);
    if (glow.isNull() || !window()) {
        // Returning null tells the scene graph that the item has no node any more, so the old one
        // has to be deleted here.
        delete node;
        return nullptr;
    }
    if (!node)
        node = new FibresNode;
    // This frees the previous texture, so the material is pointed at the new one straight away.
    node->texture.reset(window()->createTextureFromImage(glow));
    node->glowMaterial.setTexture(node->texture.get());
    // The padding is counted in image pixels, each 4 units wide here. Shifting by it puts the
    // first pixel inside the padding on the item's origin.
    const double pad = glowPad() * 4.0;
    node->glow.setGeometry(glowTiles(glow, 4.0, QPointF(-pad, -pad)));
    // With this flag the node deletes the geometry it holds when the next frame sets a new one.
    node->glow.setFlag(QSGNode::OwnsGeometry);
    node->glow.markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);

    QList<QSGGeometry::ColoredPoint2D> vertices;
    QList<quint32> indices;
    // One device pixel in item units: 0.5 on a screen with a ratio of 2.
    const double fringe = 1 / std::max(1.0, window()->effectiveDevicePixelRatio());
    for (const auto &f : fibers) {
        QColor c = m_line;
        // The line colour's own alpha is kept and scaled down by the shared opacity and the
        // fibre's weight.
        c.setAlphaF(float(c.alphaF() * GhostFibers::kLineOpacity * f.weight));
        appendStroke(vertices, indices, f.points, GhostFibers::kLineWidth, fringe, c);
    }
    // The index type has to match the 32-bit indices copied in through indexDataAsUInt() below.
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), int(vertices.size()), int(indices.size()),
                                     QSGGeometry::UnsignedIntType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    std::copy(vertices.cbegin(), vertices.cend(), geometry->vertexDataAsColoredPoint2D());
    std::copy(indices.cbegin(), indices.cend(), geometry->indexDataAsUInt());
    node->lines.setGeometry(geometry);
    node->lines.setFlag(QSGNode::OwnsGeometry);
    node->lines.markDirty(QSGNode::DirtyGeometry);

    ++m_frames;
    // This may be running on the render thread, so the signal is queued and goes out on the item's
    // own thread.
    QMetaObject::invokeMethod(this, &GhostFibersItem::framePainted, Qt::QueuedConnection);
    return node;
}

// --- Sign-in backdrop

namespace {
Color toColor(const QColor &c)
{
    return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

// Colours from the vertices, drawn without blending: every vertex is opaque.
class OpaqueVertexColorMaterial : public QSGVertexColorMaterial
{
public:
    OpaqueVertexColorMaterial() { setFlag(Blending, false); }
};

class BackdropNode : public QSGGeometryNode
{
public:
    // The material is a member and the node is not told to own it, so it goes with the node and is
    // not deleted separately.
    BackdropNode() { setMaterial(&material); }
    OpaqueVertexColorMaterial material;
};
} // namespace

SignInBackdropItem::SignInBackdropItem(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

// The shared body of the three colour setters. `field` must be one of the item's own members, as
// it is written through the reference.
void SignInBackdropItem::set(QColor &field, const QColor &c)
{
    if (field == c)
        return;
    field = c;
    emit changed();
    update();
}

void SignInBackdropItem::setTopColor(const QColor &c)
{
    set(m_top, c);
}

void SignInBackdropItem::setBottomColor(const QColor &c)
{
    set(m_bottom, c);
}

void SignInBackdropItem::setAccent(const QColor &c)
{
    set(m_accent, c);
}

void SignInBackdropItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *SignInBackdropItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<BackdropNode *>(old);
    const auto vertices = SignInBackdrop::triangles(size(), toColor(m_top), toColor(m_bottom), toColor(m_accent));
    // Without triangles the item gives up its node, which it must delete before returning null.
    if (vertices.isEmpty()) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new BackdropNode;
    // The number of vertices can differ from one call to the next, so fresh geometry is allocated
    // instead of refilling the old.
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), int(vertices.size()));
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    auto *out = geometry->vertexDataAsColoredPoint2D();
    // Turns a channel of 0 to 1 into a byte: 0.5 becomes 128, and anything above 1 stays at 255.
    const auto u = [](double v) { return uchar(std::clamp(std::lround(v * 255), 0L, 255L)); };
    // The alpha is fixed at 255 whatever the vertex colour says; the material does not blend, and
    // opaque colours need no premultiplying.
    for (const auto &v : vertices)
        (out++)->set(float(v.at.x()), float(v.at.y()), u(v.color.red), u(v.color.green), u(v.color.blue), 255);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

// --- Receipt

ReceiptPaperItem::ReceiptPaperItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(ReceiptPaper::kWidth, ReceiptPaper::kHeight);
}

// Draws the whole receipt in its own units, kWidth by kHeight; callers scale the painter first.
// The helpers below share `y` as a cursor: each draws at it and moves it past what it drew plus a
// gap of 9, so the order of the calls is the order on the paper.
void ReceiptPaperItem::paintReceipt(QPainter &p)
{
    using namespace ReceiptPaper;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF paper(0, 0, kWidth, kHeight);
    QPainterPath edge = polyline(tornEdge(paper, kTeeth, kDepth));
    edge.closeSubpath();
    // Set before the background is filled, so the torn edge cuts everything that follows.
    p.setClipPath(edge);
    QLinearGradient back(0, 0, 0, kHeight);
    back.setColorAt(0, QColor::fromRgbF(0.96f, 0.94f, 1.0f));
    back.setColorAt(1, QColor::fromRgbF(0.90f, 0.87f, 0.97f));
    p.fillRect(paper, back);

    const QColor ink = QColor::fromRgbF(0.22f, 0.12f, 0.36f);
    const double left = 20, right = kWidth - 20, inner = right - left;
    double y = 22;
    AppFont *fonts = AppFont::shared();
    auto text = [&](const QString &s, double size, int weight, Qt::Alignment align, double opacity = 1,
                    const QColor &color = QColor()) {
        const QFont f = fonts->appFont(size, weight);
        p.setFont(f);
        // An invalid colour stands for the ink, and `opacity` replaces the alpha in either case.
        QColor c = color.isValid() ? color : ink;
        c.setAlphaF(float(opacity));
        p.setPen(c);
        // Row heights come from the font's metrics, so the layout below moves along if a font or
        // size changes.
        const double h = QFontMetricsF(f).height();
        // Centred lines use the paper's whole width, so a wide one is never cut at the padding.
        const QRectF box = align & Qt::AlignHCenter ? QRectF(0, y, kWidth, h) : QRectF(left, y, inner, h);
        p.drawText(box, align | Qt::AlignVCenter | Qt::TextDontClip, s);
        y += h + 9;
    };
    auto line = [&](const QString &label, const QString &value, bool bold) {
        const QFont f = fonts->appFont(bold ? 14 : 12, bold ? AppFont::Bold : AppFont::Regular);
        p.setFont(f);
        p.setPen(bold ? qcolor(SquircleTokens::logoViolet) : ink);
        const double h = QFontMetricsF(f).height();
        // Label and value share one box and are pushed to its opposite ends, which lines the
        // values up on the right.
        p.drawText(QRectF(left, y, inner, h), Qt::AlignLeft | Qt::AlignVCenter, label);
        p.drawText(QRectF(left, y, inner, h), Qt::AlignRight | Qt::AlignVCenter, value);
        y += h + 9;
    };
    auto rule = [&] {
        QColor c = ink;
        c.setAlphaF(0.4f);
        QPen pen(c, 1);
        // Dash lengths count in pen widths, here 3 on and 3 off.
        pen.setDashPattern({3, 3});
        p.setPen(pen);
        // The half unit centres the 1-unit line within the row it takes up.
        p.drawLine(QPointF(left, y + 0.5), QPointF(right, y + 0.5));
        y += 1 + 9;
    };
    {
        // The name in the violet-to-magenta gradient.
        const QFont f = fonts->appFont(20, AppFont::Bold);
        p.setFont(f);
        // The gradient is tied to the paper's padding and not to the word, so each letter takes
        // the colour of its place across the paper.
        QLinearGradient g(left, 0, right, 0);
        g.setColorAt(0, qcolor(SquircleTokens::logoViolet));
        g.setColorAt(1, qcolor(SquircleTokens::logoMagenta));
        p.setPen(QPen(QBrush(g), 1));
        const double h = QFontMetricsF(f).height();
        p.drawText(QRectF(0, y, kWidth, h), Qt::AlignCenter | Qt::TextDontClip, QStringLiteral("SARVEL"));
        y += h + 9;
    }
    text(QStringLiteral("Focus app for students"), 11, AppFont::Regular, Qt::AlignHCenter, 0.7);
    rule();
    for (const char *item : {"Focus sessions", "Canvas sync", "The Shield", "Check-ins", "Updates"})
        line(QLatin1String(item), QStringLiteral("$0.00"), false);
    rule();
    line(QStringLiteral("TOTAL"), QStringLiteral("$0.00"), true);
    // A little extra room under the total, on top of the usual gap.
    y += 2;
    text(QStringLiteral("NOTHING TO PAY \u00B7 NO CARD NEEDED"), 11, AppFont::Bold, Qt::AlignHCenter);
    text(QStringLiteral("Thanks for focusing."), 11, AppFont::Regular, Qt::AlignHCenter, 0.7);
}

// The receipt as a picture, `scale` pixels to the unit, clear outside the torn edge. It needs no
// item or window.
QImage ReceiptPaperItem::image(double scale)
{
    QImage img(QSize(int(ReceiptPaper::kWidth * scale), int(ReceiptPaper::kHeight * scale)), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // A painter cannot start on an image without pixels, as when `scale` is 0; callers then get a
    // null image.
    if (!p.isActive())
        return QImage();
    p.scale(scale, scale);
    paintReceipt(p);
    return img;
}

void ReceiptPaperItem::paint(QPainter *painter)
{
    // Width and height are scaled separately, so the drawing fills the item even when its
    // proportions differ.
    painter->scale(width() / ReceiptPaper::kWidth, height() / ReceiptPaper::kHeight);
    paintReceipt(*painter);
}

FallingReceiptItem::FallingReceiptItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The height of 410 is also the one paintSlices() cuts up, so the two have to stay equal. The
    // margin on each side leaves room for the shadow.
    setImplicitSize(ReceiptPaper::kWidth + 2 * margin(), 410 + 2 * margin());
    // The snapshot is taken once, when the intro comes on screen.
    m_snapshot = ReceiptPaperItem::image(2);
}

double FallingReceiptItem::margin() const
{
    // The softest, lowest shadow of the whole fall.
    return std::ceil(ReceiptPaper::glowReach(ReceiptPaper::fallShadow(1)));
}

void FallingReceiptItem::setProgress(double p)
{
    if (m_progress == p)
        return;
    m_progress = p;
    emit changed();
    update();
}

// Draws the bent paper as a stack of slices. For each one the whole snapshot is placed where the
// slice wants it and the clip lets only that strip through. `silhouette` leaves the shading out,
// as the shadow needs only the outline.
void FallingReceiptItem::paintSlices(QPainter &painter, bool silhouette) const
{
    // Only the tilt and the curl are used here, so the sizes passed in are placeholders.
    const auto fall = ReceiptPaper::fall(m_progress, QSizeF(1, 1), QRectF());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto &s : ReceiptPaper::slices(fall.tipAway, fall.curl, ReceiptPaper::kWidth, 410)) {
        // Saving and restoring keeps one slice's clip from staying on for the next or for the
        // caller.
        painter.save();
        painter.setClipRect(s.clip);
        painter.drawImage(s.image, m_snapshot);
        if (!silhouette) {
            const QRectF band(s.clip.left(), s.image.top(), s.clip.width(), s.image.height());
            // The sign picks the tone and the size its strength: 0.2 lays on black at 0.2, -0.2
            // white at 0.2, and 0 nothing.
            if (s.shade > 0)
                painter.fillRect(band, QColor::fromRgbF(0, 0, 0, float(s.shade)));
            else if (s.shade < 0)
                painter.fillRect(band, QColor::fromRgbF(1, 1, 1, float(-s.shade)));
        }
        painter.restore();
    }
}

void FallingReceiptItem::paint(QPainter *painter)
{
    if (m_snapshot.isNull())
        return;
    const double m = margin();
    const ReceiptPaper::Glow shadow = ReceiptPaper::fallShadow(m_progress);
    // The shadow is drawn first so that the paper lies over it; at zero opacity the blur is
    // skipped.
    if (shadow.opacity > 0) {
        // The paper's silhouette at a quarter of the size, blurred, drawn back up in black: the
        // fall redraws every frame, and a quarter-size blur keeps that cheap.
        const double q = 0.25;
        QImage small(QSize(int(std::ceil(width() * q)), int(std::ceil(height() * q))), QImage::Format_ARGB32_Premultiplied);
        small.fill(Qt::transparent);
        {
            QPainter sp(&small);
            sp.scale(q, q);
            // After the scaling, these offsets are in item units: a margin of 40 and a drop of 12
            // put the paper at (10, 13) in the small image.
            sp.translate(m, m + shadow.dy);
            paintSlices(sp, true);
            // Back to plain pixels, so that the fill below covers the whole small image.
            sp.resetTransform();
            // Keeps the fill only where the silhouette already has paint, which turns the coloured
            // paper into black at the shadow's opacity.
            sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            sp.fillRect(small.rect(), QColor::fromRgbF(0, 0, 0, float(shadow.opacity)));
        }
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // The target comes from the small image's rounded-up size, so each pixel covers exactly 4
        // units: a width of 403 gives 101 pixels, drawn 404 wide. The blur radius shrinks with the
        // image.
        painter->drawImage(QRectF(0, 0, small.width() / q, small.height() / q), ImageBlur::blurred(small, shadow.radius * q));
        painter->restore();
    }
    painter->save();
    painter->translate(m, m);
    paintSlices(*painter, false);
    painter->restore();
}

ReceiptPrinterBodyItem::ReceiptPrinterBodyItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

// The room kept on each side for the glow. paint() insets the body by it, so the item has to be
// larger than the visible printer by twice this.
double ReceiptPrinterBodyItem::spill() const
{
    return std::ceil(ReceiptPaper::glowReach(ReceiptPaper::kPrinterShadow));
}

void ReceiptPrinterBodyItem::paint(QPainter *painter)
{
    const double s = spill();
    const QRectF body(s, s, width() - 2 * s, height() - 2 * s);
    // An item no larger than its own spill has no body to draw.
    if (body.width() <= 0 || body.height() <= 0)
        return;
    const QPainterPath shape = roundedShape(body, ReceiptPaper::kPrinterCornerRadius);
    const QSize size(int(std::ceil(width())), int(std::ceil(height())));
    // The blur is costly and the glow depends only on the size and constants, so it is kept until
    // the size in whole pixels changes. Widths of 200.2 and 200.8 both round up to 201 and share
    // one image.
    if (m_glowFor != size) {
        m_glow = glowImage(size, shape, qcolor(SquircleTokens::logoViolet), ReceiptPaper::kPrinterShadow);
        m_glowFor = size;
    }
    painter->drawImage(0, 0, m_glow);
    painter->setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, QColor::fromRgbF(0.15f, 0.11f, 0.23f));
    fill.setColorAt(1, QColor::fromRgbF(0.08f, 0.06f, 0.12f));
    painter->fillPath(shape, fill);
    // The outline runs inside the edge, violet at the top leading corner to magenta at the
    // bottom trailing one.
    QColor violet = qcolor(SquircleTokens::logoViolet), magenta = qcolor(SquircleTokens::logoMagenta);
    violet.setAlphaF(0.55f);
    magenta.setAlphaF(0.25f);
    QLinearGradient edge(body.topLeft(), body.bottomRight());
    edge.setColorAt(0, violet);
    edge.setColorAt(1, magenta);
    painter->setPen(QPen(QBrush(edge), 1));
    painter->setBrush(Qt::NoBrush);
    // A pen 1 wide runs half on either side of its path, so an inset of 0.5 puts its outer edge on
    // the body's edge. The radius shrinks by the same amount to keep the corners parallel.
    painter->drawPath(roundedShape(body.adjusted(0.5, 0.5, -0.5, -0.5), ReceiptPaper::kPrinterCornerRadius - 0.5));
}

ReceiptSlotItem::ReceiptSlotItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Takes no mouse buttons, so presses go on to whatever lies beneath.
    setAcceptedMouseButtons(Qt::NoButton);
}

double ReceiptSlotItem::spill() const
{
    return std::ceil(ReceiptPaper::glowReach(ReceiptPaper::kSlotGlow));
}

void ReceiptSlotItem::paint(QPainter *painter)
{
    const double s = spill();
    const QRectF slot(s, s, width() - 2 * s, height() - 2 * s);
    if (slot.width() <= 0 || slot.height() <= 0)
        return;
    // A capsule: its ends blend into the long sides.
    const QPainterPath shape = roundedShape(slot, slot.height() / 2);
    const QSize size(int(std::ceil(width())), int(std::ceil(height())));
    // Kept per size as for the printer body, so a repaint does not blur again.
    if (m_glowFor != size) {
        m_glow = glowImage(size, shape, qcolor(SquircleTokens::logoViolet), ReceiptPaper::kSlotGlow);
        m_glowFor = size;
    }
    painter->drawImage(0, 0, m_glow);
    painter->setRenderHint(QPainter::Antialiasing);
    // The opaque fill hides the glow inside the slot, leaving it to show only around the edge.
    painter->fillPath(shape, Qt::black);
    QColor line = qcolor(SquircleTokens::logoViolet);
    line.setAlphaF(0.35f);
    painter->setPen(QPen(line, 1));
    painter->setBrush(Qt::NoBrush);
    const QRectF inner = slot.adjusted(0.5, 0.5, -0.5, -0.5);
    // The radius is taken from the inset shape, so it stays a capsule: a slot 10 high gives an
    // outline 9 high with a radius of 4.5.
    painter->drawPath(roundedShape(inner, inner.height() / 2));
}
