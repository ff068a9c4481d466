/*
 * Shows a title being written along its glyph outlines. SignatureGlyphs lays the text out once per
 * text and size and bakes a map of where along the outline each pixel is first covered.
 * SignatureText decides on the GUI thread when the writing starts and hands a SignatureTimeline to
 * SignatureNode at each sync; the node then works out the progress from the clock before each
 * frame. Both sides share SignatureFrames, through which the item learns that the whole title has
 * reached the screen. With the software renderer the item paints plain images instead.
 */
#include "SignatureText.h"

#include "AppFont.h"
#include "DesktopAnimationSetting.h"
#include "design/IntroCover.h"
#include "design/MotionPreference.h"
#include "design/SignatureRules.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QGlyphRun>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QRawFont>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGMaterial>
#include <QSGMaterialShader>
#include <QSGTexture>
#include <QTextLayout>
#include <QThread>
#include <QCoreApplication>
#include <cmath>
#include <cstring>

namespace SignatureGlyphs {
namespace {
// Has no lock of its own. The drawing thread gets here through updatePaintNode(), which Qt runs
// while the GUI thread is blocked; a call from elsewhere on that thread would race with the GUI
// thread.
QHash<QString, SignatureOutline> &cache()
{
    static QHash<QString, SignatureOutline> c;
    return c;
}
} // namespace

// Lays out the text, gathers its outlines and colour glyphs, and shifts both into a box that
// starts at zero. The reference points into the cache, where a later insert can move entries, so
// don't hold it across a call for another title.
const SignatureOutline &make(const QString &text, double size)
{
    const QString key = SignatureRules::outlineKey(size, text);
    auto it = cache().find(key);
    if (it != cache().end())
        return *it;

    QFont font = AppFont::shared()->scriptAccent(size);
    // Pixel sizes are whole and must be above zero: a size of 0.3 rounds to 0 and is raised to 1.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    // A blank title draws nothing, whichever face its blanks fall to (a colour face gives them pictures).
    QTextLayout layout(text.trimmed().isEmpty() ? QString() : text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    QPainterPath ink;
    QList<QGlyphRun> pictures;
    QRectF pictureBounds;
    if (line.isValid()) {
        // Each run keeps its own font, so glyphs substituted for missing characters still draw.
        for (const QGlyphRun &run : layout.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const auto glyphs = run.glyphIndexes();
            const auto positions = run.positions();
            const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
            // A colour face's glyphs are pictures with no outline and no box of their own: their
            // room is their advance by the face's height.
            const bool colourFace = !raw.fontTable("CBDT").isEmpty() || !raw.fontTable("sbix").isEmpty() ||
                !raw.fontTable("COLR").isEmpty();
            QList<quint32> pictureGlyphs;
            QList<QPointF> picturePositions;
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                if (!colourFace) {
                    const QPainterPath outline = raw.pathForGlyph(glyphs[i]);
                    if (!outline.isEmpty())
                        ink.addPath(outline.translated(positions[i]));
                    // A glyph with no outline here is a blank.
                    continue;
                }
                // A colour glyph is a picture. Its outline is never asked for: once asked, Qt 6.4
                // draws nothing for it at some fractions of a pixel. A blank has no advance.
                if (glyphs[i] == 0 || i >= advances.size() || advances[i].x() <= 0)
                    continue;
                // Index 0 is the face's missing-glyph mark, so what gets here is a real glyph with
                // room of its own.
                pictureGlyphs.append(glyphs[i]);
                picturePositions.append(positions[i]);
                // A glyph's position lies on the baseline. With y 20, ascent 15 and descent 5, the
                // box runs from 5 to 25.
                pictureBounds |= QRectF(positions[i].x(), positions[i].y() - raw.ascent(), advances[i].x(),
                                        raw.ascent() + raw.descent());
            }
            if (!pictureGlyphs.isEmpty()) {
                // A QGlyphRun holds a single raw font, so the pictures of each layout run become a
                // run of their own.
                QGlyphRun picture;
                picture.setRawFont(raw);
                picture.setGlyphIndexes(pictureGlyphs);
                picture.setPositions(picturePositions);
                pictures.append(picture);
            }
        }
    }
    SignatureOutline out;
    const double margin = SignatureRules::margin(size);
    // Uniting with a null rectangle gives the other one, so a title of outlines alone or of
    // pictures alone gets the right bounds.
    const QRectF bounds = (ink.isEmpty() ? QRectF() : ink.boundingRect()) | pictureBounds;
    // Puts the top left of the bounds at (margin, margin): with left at -2 and a margin of 6, x
    // moves by 8. The pictures below move by the same offset, or they would drift from the ink.
    out.path = ink.translated(margin - bounds.left(), margin - bounds.top());
    for (QGlyphRun &picture : pictures) {
        QList<QPointF> moved = picture.positions();
        for (QPointF &p : moved)
            p += QPointF(margin - bounds.left(), margin - bounds.top());
        picture.setPositions(moved);
    }
    out.pictures = pictures;
    // Where contours of the same direction overlap, as joined letters can, winding keeps the
    // overlap filled; the default even-odd rule would cut a hole there.
    out.path.setFillRule(Qt::WindingFill);
    out.size = SignatureRules::measuredSize(bounds.size(), size);
    // The pen writes along the outline in glyph order, contour after contour.
    for (const QPolygonF &poly : out.path.toSubpathPolygons())
        out.lines.append(PathGeometry::Polyline(poly.begin(), poly.end()));
    return *cache().insert(key, out);
}

// Counts the distinct outline keys made so far; entries are not removed.
int cacheSize()
{
    return int(cache().size());
}

namespace {

// Rounds up so that the last partial pixel is kept: 100.2 by 40 at scale 1.5 gives 151 by 60. The
// minimum of 1 avoids a null image.
QSize pixelSize(const SignatureOutline &o, double scale)
{
    return {std::max(1, int(std::ceil(o.size.width() * scale))), std::max(1, int(std::ceil(o.size.height() * scale)))};
}

// The outline is independent of the screen scale but its pixels are not, so the scale joins the
// key.
QString scaledKey(const QString &text, double size, double scale)
{
    return SignatureRules::outlineKey(size, text) + QLatin1Char('@') + SignatureRules::decimalText(scale);
}

// Packs four numbers into each pixel: red and green hold the high and low byte of the place along
// the outline, blue the coverage of the finished line, alpha the coverage of the fill. The shader
// gets them as one texture, so one map serves the whole writing.
QImage buildWritingMap(const SignatureOutline &o, double size, double scale)
{
    const QSize px = pixelSize(o, scale);
    const double lineWidth = SignatureRules::lineWidth(size);
    // The coverage of the finished line and of the fill, as the title is drawn when whole.
    QImage line(px, QImage::Format_Alpha8);
    // A new QImage holds undefined memory, so each one is cleared before drawing.
    line.fill(0);
    QImage fill(px, QImage::Format_Alpha8);
    fill.fill(0);
    {
        // The block ends the painter before the image's bytes are read below.
        QPainter p(&line);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.setPen(QPen(Qt::black, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(o.path);
    }
    {
        QPainter p(&fill);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.fillPath(o.path, Qt::black);
    }
    // Where along the outline the pen first covers each pixel: the outline cut into pieces of
    // about a pixel, each drawn a little wider than the line (so the line's soft edge has a place
    // too) in the colour of its place, the last first, so that the earliest piece over a pixel is
    // the one it keeps.
    struct Piece
    {
        QPointF a, b;
        double along;
    };
    QList<Piece> pieces;
    const double total = PathGeometry::length(o.lines);
    double walked = 0;
    for (const PathGeometry::Polyline &poly : o.lines) {
        for (qsizetype i = 1; i < poly.size(); ++i) {
            // Points are taken to pixels here, while total and walked stay in outline units; that
            // is why len is divided by the scale further down.
            const QPointF a = poly[i - 1] * scale;
            const QPointF b = poly[i] * scale;
            const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
            // At scale 2 a segment of 1.7 units is 3.4 pixels long and is cut into 4 pieces of
            // 0.85 pixels; walked then grows by 1.7.
            const int cuts = std::max(1, int(std::ceil(len)));
            for (int k = 0; k < cuts; ++k) {
                const double f0 = double(k) / cuts;
                const double f1 = double(k + 1) / cuts;
                // A piece carries the place of its start, from 0 to just under 1. An outline
                // without length gives 0 instead of dividing by zero.
                pieces.append({a + (b - a) * f0, a + (b - a) * f1, total > 0 ? (walked + len * f0 / scale) / total : 0});
            }
            walked += len / scale;
        }
    }
    QImage along(px, QImage::Format_RGB32);
    // Pixels no piece touches keep the place 0xffff, one above the 0xfffe that the pieces are
    // clamped to, so the two can be told apart.
    along.fill(qRgb(0xff, 0xff, 0));
    {
        QPainter p(&along);
        // The colour is a number split over two bytes: a blended edge pixel would hold a place
        // that neither piece has. Antialiasing is therefore off and Source replaces what is there.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // This painter is not scaled, unlike the two above, so the line width is multiplied by
        // hand.
        QPen pen(Qt::black, lineWidth * scale + 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        for (qsizetype i = pieces.size() - 1; i >= 0; --i) {
            // A place of 0.5 becomes 32768, or 0x8000, which is stored as red 128 and green 0.
            const int value = std::clamp(int(std::lround(pieces[i].along * 0xffff)), 0, 0xfffe);
            pen.setColor(QColor(value >> 8, value & 0xff, 0));
            p.setPen(pen);
            p.drawLine(pieces[i].a, pieces[i].b);
        }
    }
    // The bytes are data, not a colour. They are written directly, since a format conversion that
    // multiplies or divides by alpha would spoil them.
    QImage map(px, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < px.height(); ++y) {
        uchar *out = map.scanLine(y);
        const QRgb *a = reinterpret_cast<const QRgb *>(along.constScanLine(y));
        const uchar *l = line.constScanLine(y);
        const uchar *f = fill.constScanLine(y);
        for (int x = 0; x < px.width(); ++x) {
            out[4 * x] = uchar(qRed(a[x]));
            out[4 * x + 1] = uchar(qGreen(a[x]));
            out[4 * x + 2] = l[x];
            out[4 * x + 3] = f[x];
        }
    }
    return map;
}

} // namespace

// Builds a map once for each text, size and scale and keeps it. As with make(), the reference
// should be used before another map is asked for.
const QImage &writingMap(const QString &text, double size, double scale)
{
    static QHash<QString, QImage> maps;
    const QString key = scaledKey(text, size, scale);
    auto it = maps.find(key);
    if (it == maps.end())
        it = maps.insert(key, buildWritingMap(make(text, size), size, scale));
    return *it;
}

// Draws the colour glyphs anew on each call. A null image means the title has none, and
// updatePaintNode() then supplies a blank texture.
QImage pictures(const QString &text, double size, double scale)
{
    const SignatureOutline &o = make(text, size);
    if (o.pictures.isEmpty())
        return {};
    QImage out(pixelSize(o, scale), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    for (const QGlyphRun &picture : o.pictures)
        p.drawGlyphRun(QPointF(0, 0), picture);
    return out;
}

// The share of the whole writing that one pixel of pen travel takes: 250 units at scale 2 are 500
// pixels, so 0.002. An outline of one pixel or less gives 1, which also avoids dividing by zero.
double pixelFraction(const QString &text, double size, double scale)
{
    const double total = PathGeometry::length(make(text, size).lines) * scale;
    return total > 1 ? 1 / total : 1;
}

} // namespace SignatureGlyphs

namespace {

// The writing's timeline as the scene graph needs it; copied to the node at each sync.
struct SignatureTimeline
{
    // SignatureText casts its own Mode to this one by number, so the order of the two must stay
    // the same.
    enum Mode { Blank, Writing, Finished } mode = Blank;
    qint64 startMs = 0;
    double delay = 0;
    double duration = 0;
    int generation = 0;

    // Depends on the clock alone, so a skipped frame delays nothing. A start at 1000 and a time of
    // 1500 pass 0.5 seconds on to writingAt().
    SignatureRules::Writing at(qint64 nowMs) const
    {
        if (mode == Finished)
            return {1, 1};
        if (mode == Blank)
            return {0, 0};
        return SignatureRules::writingAt(double(nowMs - startMs) / 1000.0, delay, duration);
    }
};

class SignatureMaterial : public QSGMaterial
{
public:
    // Without this flag the renderer would treat the quad as opaque and its clear pixels would
    // hide what lies behind.
    SignatureMaterial() { setFlag(Blending); }
    ~SignatureMaterial() override
    {
        // The material owns both textures; they go with the node that holds it.
        delete map;
        delete pictures;
    }
    QSGMaterialType *type() const override
    {
        // One type object for all titles lets the renderer reuse a single shader for them.
        static QSGMaterialType t;
        return &t;
    }
    QSGMaterialShader *createShader(QSGRendererInterface::RenderMode) const override;
    // A result other than 0 keeps the renderer from drawing two titles with one set of uniforms
    // and textures.
    int compare(const QSGMaterial *other) const override
    {
        // Every title is a material of its own.
        return this == other ? 0 : (this < other ? -1 : 1);
    }

    QSGTexture *map = nullptr;
    QSGTexture *pictures = nullptr;
    float progress = 0;
    float fill = 0;
    float edge = 0.001f;
    QColor color = Qt::white;
};

class SignatureShader : public QSGMaterialShader
{
public:
    SignatureShader()
    {
        setShaderFileName(VertexStage, QStringLiteral(":/Sarvel/DesignSystem/shaders/signature.vert.qsb"));
        setShaderFileName(FragmentStage, QStringLiteral(":/Sarvel/DesignSystem/shaders/signature.frag.qsb"));
    }

    bool updateUniformData(RenderState &state, QSGMaterial *newMaterial, QSGMaterial *) override
    {
        // std140: the matrix, the opacity, progress, fill, edge, then the colour.
        QByteArray *buf = state.uniformData();
        // 64 bytes of matrix, 4 of opacity, 12 for the three floats and 16 of colour make 96. The
        // colour starts at 80, a multiple of 16 as std140 asks of a vec4; a change here must be
        // matched in the shaders.
        Q_ASSERT(buf->size() >= 96);
        if (state.isMatrixDirty()) {
            const QMatrix4x4 m = state.combinedMatrix();
            std::memcpy(buf->data(), m.constData(), 64);
        }
        if (state.isOpacityDirty()) {
            const float opacity = state.opacity();
            std::memcpy(buf->data() + 64, &opacity, 4);
        }
        const auto *m = static_cast<SignatureMaterial *>(newMaterial);
        const float values[3] = {m->progress, m->fill, m->edge};
        std::memcpy(buf->data() + 68, values, sizeof values);
        const float color[4] = {float(m->color.redF()), float(m->color.greenF()), float(m->color.blueF()),
                                float(m->color.alphaF())};
        std::memcpy(buf->data() + 80, color, sizeof color);
        // The progress values are written on each call, so the buffer is reported as changed even
        // when matrix and opacity were not.
        return true;
    }

    void updateSampledImage(RenderState &state, int binding, QSGTexture **texture, QSGMaterial *newMaterial, QSGMaterial *) override
    {
        auto *m = static_cast<SignatureMaterial *>(newMaterial);
        // Binding 1 is the writing map and the other one the pictures; the fragment shader must
        // use the same numbers.
        QSGTexture *t = binding == 1 ? m->map : m->pictures;
        if (t)
            t->commitTextureOperations(state.rhi(), state.resourceUpdateBatch());
        *texture = t;
    }
};

// Defined down here because it needs the complete SignatureShader. The scene graph takes ownership
// of the result.
QSGMaterialShader *SignatureMaterial::createShader(QSGRendererInterface::RenderMode) const
{
    return new SignatureShader;
}

// The title on the scene graph's thread: before each frame it works out where the pen is at that
// moment, and while the writing goes on it asks for the next frame itself (at most one each 16 ms),
// so the writing needs nothing of the GUI thread.
class SignatureNode : public QSGGeometryNode
{
public:
    // The frame counters are held by shared_ptr because the node and the item can be destroyed at
    // different times and on different threads.
    SignatureNode(QQuickWindow *window, std::shared_ptr<SignatureFrames> frames)
        : m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4), m_window(window), m_frames(std::move(frames))
    {
        // Geometry and material are members, so the node is not given the flags that would make
        // the scene graph delete them.
        setGeometry(&m_geometry);
        setMaterial(&m_material);
        // Without this flag the renderer would not call preprocess() before a frame.
        setFlag(UsePreprocess);
    }

    // Takes ownership of both textures and deletes the previous pair. Called during the sync, on
    // the thread that draws.
    void setTextures(QSGTexture *map, QSGTexture *pictures, double edge)
    {
        delete m_material.map;
        delete m_material.pictures;
        m_material.map = map;
        m_material.pictures = pictures;
        m_material.edge = float(edge);
        markDirty(DirtyMaterial);
    }
    void setRect(const QRectF &rect)
    {
        QSGGeometry::updateTexturedRectGeometry(&m_geometry, rect, QRectF(0, 0, 1, 1));
        markDirty(DirtyGeometry);
    }
    void setColor(const QColor &color)
    {
        m_material.color = color;
        markDirty(DirtyMaterial);
    }
    // Marks nothing dirty: the sync is part of a frame, and preprocess() compares the new values
    // before that frame is drawn.
    void setTimeline(const SignatureTimeline &timeline) { m_timeline = timeline; }

    void preprocess() override
    {
        const bool writing = m_timeline.mode == SignatureTimeline::Writing;
        // A frame the title asked for itself comes at most once each 16 ms: where the drawing
        // thread is not the GUI thread nothing else paces it (a screen without vsync).
        if (writing && m_asked && QThread::currentThread() != m_guiThread) {
            // m_asked is set only after a frame that started the clock, so elapsed() has a start
            // to count from. If 5 ms have passed, the thread sleeps for 11.
            const qint64 since = m_frameClock.elapsed();
            if (since < 16)
                QThread::msleep(quint64(16 - since));
        }
        // Restarted after the sleep, so the 16 ms run from the start of one frame to the start of
        // the next.
        m_frameClock.start();
        m_asked = false;
        const SignatureRules::Writing w = m_timeline.at(SignatureText::nowMs());
        // A change marks the scene dirty, which asks for another frame: only a real change does.
        if (m_material.progress != float(w.stroke) || m_material.fill != float(w.fill)) {
            // The comparison was made in float, the stored type; a double would differ from its
            // rounded copy nearly each time and keep the scene dirty.
            m_material.progress = float(w.stroke);
            m_material.fill = float(w.fill);
            markDirty(DirtyMaterial);
        }
        // Kept as a whole number of millionths: 0.25 is stored as 250000, and drawnStroke()
        // divides it back.
        m_frames->drawnStroke.store(int(std::lround(w.stroke * 1e6)));
        const bool whole = m_timeline.mode != SignatureTimeline::Blank && w.isWhole();
        // Stores the generation rather than a plain flag, so a late frame of an earlier text
        // cannot end the writing of a newer one. -1 means this frame is not whole.
        m_frames->drawingWhole.store(whole ? m_timeline.generation : -1);
        // Once the title is whole no further frame is asked for, which ends the loop.
        if (writing && !whole) {
            // On the drawing thread this asks for a frame of the drawing thread alone.
            m_asked = true;
            m_window->update();
        }
    }

private:
    QSGGeometry m_geometry;
    SignatureMaterial m_material;
    QQuickWindow *m_window;
    std::shared_ptr<SignatureFrames> m_frames;
    SignatureTimeline m_timeline;
    // The application object lives on the GUI thread. Comparing with it keeps the sleep in
    // preprocess() from blocking that thread when both are the same.
    QThread *m_guiThread = QCoreApplication::instance()->thread();
    QElapsedTimer m_frameClock;
    bool m_asked = false;
};

// Guards the time source, which both the GUI thread and the drawing thread read through nowMs().
QMutex g_timeLock;
std::function<qint64()> g_timeSource;

} // namespace

// The source is called with the lock held and the mutex is not recursive, so a source that calls
// nowMs() or setTimeSource() itself would deadlock.
qint64 SignatureText::nowMs()
{
    {
        QMutexLocker lock(&g_timeLock);
        if (g_timeSource)
            return g_timeSource();
    }
    // Initialised once, even if two threads arrive together. It counts from the first call, so
    // only differences between two readings mean anything.
    static const QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since.elapsed();
}

// An empty function brings back the built-in clock.
void SignatureText::setTimeSource(std::function<qint64()> source)
{
    QMutexLocker lock(&g_timeLock);
    g_timeSource = std::move(source);
}

SignatureText::SignatureText(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    // Starts a title that start() had held blank for the intro, once the cover is gone. One still
    // waiting for its window is left to appear().
    connect(IntroCover::shared(), &IntroCover::isActiveChanged, this, [this] {
        if (m_started && !IntroCover::shared()->isActive() && m_waitsForIntro && m_mode == Mode::Blank)
            start();
    });
}

SignatureText::~SignatureText() = default;

// Worked out from the clock at the moment of the call, so it can run ahead of the picture;
// drawnStroke() gives the value of the last frame prepared for drawing.
double SignatureText::progress() const
{
    SignatureTimeline t{SignatureTimeline::Mode(int(m_mode)), m_startMs, m_delay, m_duration, m_generation};
    return t.at(nowMs()).stroke;
}

double SignatureText::fillOpacity() const
{
    SignatureTimeline t{SignatureTimeline::Mode(int(m_mode)), m_startMs, m_delay, m_duration, m_generation};
    return t.at(nowMs()).fill;
}

double SignatureText::drawnStroke() const
{
    return m_frames->drawnStroke.load() / 1e6;
}

void SignatureText::componentComplete()
{
    QQuickItem::componentComplete();
    // Set before appear(), which returns without it. watchWindow() also comes first, because
    // start() ends in setMode(), which connects to m_window.
    m_complete = true;
    updateAccessibleLabel();
    remeasure();
    watchWindow();
    appear();
}

void SignatureText::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // Textures belong to the window they were made for, so a new scene needs them built again.
        m_contentChanged = true;
        watchWindow();
        appear();
    } else if (change == ItemVisibleHasChanged && isVisible() && m_mode != Mode::Blank && !m_written) {
        setMode(m_mode); // its frames are heard again
    } else if (change == ItemDevicePixelRatioHasChanged) {
        // The map and the pictures are sized in device pixels, so a new ratio calls for new ones.
        m_contentChanged = true;
        update();
    }
}

void SignatureText::watchWindow()
{
    // Both completion and scene changes lead here; an unchanged window keeps its one connection.
    if (m_window == window())
        return;
    for (const auto &c : std::as_const(m_windowWatch))
        disconnect(c);
    m_windowWatch.clear();
    m_window = window();
    if (m_window)
        m_windowWatch << connect(m_window, &QWindow::visibleChanged, this, &SignatureText::appear);
    if (m_mode != Mode::Blank && !m_written)
        setMode(m_mode); // the new window reports its frames
}

// The title comes on screen: its component is complete and its window is shown.
void SignatureText::appear()
{
    if (m_started || !m_complete || !window() || !window()->isVisible())
        return;
    // Not cleared again, so hiding and showing the window does not replay the writing.
    m_started = true;
    start();
}

void SignatureText::updateAccessibleLabel()
{
    // A screen reader reads the title as a label, whatever the drawing shows yet.
    QQmlContext *context = qmlContext(this);
    // An item created from C++ may have no QML context, and Accessible is an attached type that is
    // looked up through one.
    if (!context)
        return;
    QQmlProperty role(this, QStringLiteral("Accessible.role"), context);
    QQmlProperty name(this, QStringLiteral("Accessible.name"), context);
    if (role.isValid())
        role.write(int(QAccessible::StaticText));
    if (name.isValid())
        name.write(m_text);
}

void SignatureText::setText(const QString &t)
{
    if (t == m_text)
        return;
    m_text = t;
    emit textChanged();
    if (m_complete)
        updateAccessibleLabel();
    remeasure();
    // A title already started decides anew for the changed text; one that has not yet started
    // waits for appear().
    if (m_started)
        start();
}

// Does not restart: a writing in progress goes on from the same moment with the new outline.
void SignatureText::setSize(double s)
{
    if (s == m_size)
        return;
    m_size = s;
    emit sizeChanged();
    remeasure();
}

void SignatureText::setColor(const QColor &c)
{
    if (c == m_color)
        return;
    m_color = c;
    emit colorChanged();
    // The colour is passed apart from the map, so an update without m_contentChanged is enough.
    update();
}

void SignatureText::remeasure()
{
    const QSizeF s = SignatureGlyphs::make(m_text, m_size).size;
    setImplicitSize(s.width(), s.height());
    // Makes the next updatePaintNode() rebuild the textures; without it the old ones would be
    // stretched over the new rectangle.
    m_contentChanged = true;
    update();
}

void SignatureText::start()
{
    DesktopAnimationSetting::ensureWatching(MotionPreference::shared());
    using SignatureRules::StartDecision;
    const StartDecision d = SignatureRules::decideStart(SignatureRules::played(), m_playKey, m_text,
                                                        m_reduceMotion || MotionPreference::shared()->reduceMotion(),
                                                        m_waitsForIntro, IntroCover::shared()->isActive());
    // Generation, start time and written flag come before setMode(), which reads m_written to
    // decide whether frames need watching. The new generation also makes frames still under way
    // count as old.
    ++m_generation;
    m_startMs = nowMs();
    setWritten(false);
    setMode(d == StartDecision::ShowFinished ? Mode::Finished : d == StartDecision::HoldBlank ? Mode::Blank : Mode::Writing);
}

// Also called with the current mode, to connect the frame watch again after a new window or a
// return to view; the old connections are dropped first so that none doubles.
void SignatureText::setMode(Mode mode)
{
    m_mode = mode;
    emit progressChanged();
    update();
    // While a frame of the whole title has yet to reach the screen, each frame put on screen is
    // reported: first on the drawing thread (what it showed), then here.
    const bool awaiting = m_mode != Mode::Blank && !m_written;
    for (const auto &c : std::as_const(m_frameWatch))
        disconnect(c);
    m_frameWatch.clear();
    if (!awaiting)
        return;
    const SignatureOutline &o = SignatureGlyphs::make(m_text, m_size);
    // Such a title gets no node, so no frame could ever report it as whole; it counts as written
    // at once.
    if (o.path.isEmpty() && o.pictures.isEmpty()) {
        setWritten(true); // nothing to write
        return;
    }
    // watchWindow() calls setMode() again when a window arrives.
    if (!m_window)
        return;
    // Runs directly on the drawing thread right after the swap, before the next frame overwrites
    // drawingWhole. It is connected ahead of the queued call, so frameShown() finds the value in
    // place. The lambda holds its own reference to the counters.
    m_frameWatch << connect(
        m_window, &QQuickWindow::frameSwapped, this,
        [frames = m_frames] { frames->shownWhole.store(frames->drawingWhole.load()); }, Qt::DirectConnection);
    m_frameWatch << connect(m_window, &QQuickWindow::frameSwapped, this, &SignatureText::frameShown, Qt::QueuedConnection);
}

void SignatureText::frameShown()
{
    // A queued call can still arrive after its connection was dropped.
    if (m_mode == Mode::Blank || m_written)
        return;
    // A hidden title draws no frame: it waits until it is shown again.
    if (!isVisible()) {
        // itemChange() connects the watch again through setMode() when the title becomes visible.
        for (const auto &c : std::as_const(m_frameWatch))
            disconnect(c);
        m_frameWatch.clear();
        return;
    }
    emit progressChanged();
    // If the text changed and the generation went from 3 to 4, a late frame of the old text
    // reports 3 and the wait goes on.
    if (m_frames->shownWhole.load() == m_generation) {
        // Set before setMode(), which then finds nothing to wait for and drops the watch.
        setWritten(true);
        setMode(Mode::Finished);
        return;
    }
    // The software scene graph draws on this thread, frame by frame as the item asks.
    if (m_window && m_window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        update();
}

void SignatureText::setWritten(bool on)
{
    if (on == m_written)
        return;
    m_written = on;
    emit writtenChanged();
}

// Paints on the CPU what the shader shows otherwise: the outline up to the share given by stroke,
// then the filled glyphs at the opacity given by fill.
QImage SignatureText::paintedFrame(double stroke, double fill, double scale) const
{
    const SignatureOutline &o = SignatureGlyphs::make(m_text, m_size);
    QImage out(QSize(std::max(1, int(std::ceil(o.size.width() * scale))), std::max(1, int(std::ceil(o.size.height() * scale)))),
               QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    if (stroke > 0) {
        painter.setPen(QPen(m_color, SignatureRules::lineWidth(m_size), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        QPainterPath line;
        for (const PathGeometry::Polyline &poly : PathGeometry::trimmed(o.lines, 0, stroke)) {
            if (poly.isEmpty())
                continue;
            line.moveTo(poly.first());
            for (qsizetype i = 1; i < poly.size(); ++i)
                line.lineTo(poly[i]);
        }
        // At full stroke the true curves are drawn in place of the flattened polylines.
        painter.drawPath(stroke >= 1 ? o.path : line);
    }
    if (fill > 0) {
        // Applies to the fill and the pictures; the line drawn above keeps its full strength.
        painter.setOpacity(fill);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawPath(o.path);
        painter.setPen(m_color);
        for (const QGlyphRun &picture : o.pictures)
            painter.drawGlyphRun(QPointF(0, 0), picture);
    }
    return out;
}

// Qt calls this on the drawing thread while the GUI thread is blocked, which is why it may read
// the item's members and the glyph caches.
QSGNode *SignatureText::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const SignatureOutline &o = SignatureGlyphs::make(m_text, m_size);
    if ((o.path.isEmpty() && o.pictures.isEmpty()) || !window()) {
        // The old node is deleted here because returning null does not delete it.
        delete old;
        return nullptr;
    }
    const double scale = window()->effectiveDevicePixelRatio();
    // Centres the outline in the item: 150 wide in an item of 200 starts at x 25.
    const QRectF rect((width() - o.size.width()) / 2, (height() - o.size.height()) / 2, o.size.width(), o.size.height());
    const SignatureTimeline timeline{SignatureTimeline::Mode(int(m_mode)), m_startMs, m_delay, m_duration, m_generation};

    if (window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        // No shaders here: the frame is painted whole, on the thread that draws.
        auto *node = dynamic_cast<QSGImageNode *>(old);
        // There is no earlier node, or it is of the other renderer's kind after a change of
        // window.
        if (!node) {
            delete old;
            node = window()->createImageNode();
            // A new texture is made for each frame; owning it lets the node delete the one it
            // replaces.
            node->setOwnsTexture(true);
        }
        const SignatureRules::Writing w = timeline.at(nowMs());
        node->setTexture(window()->createTextureFromImage(paintedFrame(w.stroke, w.fill, scale)));
        node->setRect(rect);
        m_frames->drawnStroke.store(int(std::lround(w.stroke * 1e6)));
        // Makes the same report as SignatureNode::preprocess(), since an image node has no such
        // step.
        m_frames->drawingWhole.store(m_mode != Mode::Blank && w.isWhole() ? m_generation : -1);
        return node;
    }

    auto *node = dynamic_cast<SignatureNode *>(old);
    if (!node) {
        delete old;
        node = new SignatureNode(window(), m_frames);
        // A fresh node has no textures yet, even if the item's content is unchanged.
        m_contentChanged = true;
    }
    if (m_contentChanged) {
        m_contentChanged = false;
        const QImage &map = SignatureGlyphs::writingMap(m_text, m_size, scale);
        QImage pictures = SignatureGlyphs::pictures(m_text, m_size, scale);
        if (pictures.isNull()) {
            // The shader samples two textures, so a title without pictures gets one clear pixel.
            pictures = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
            pictures.fill(Qt::transparent);
        }
        QSGTexture *mapTexture = window()->createTextureFromImage(map, QQuickWindow::TextureHasAlphaChannel);
        QSGTexture *pictureTexture = window()->createTextureFromImage(pictures, QQuickWindow::TextureHasAlphaChannel);
        mapTexture->setFiltering(QSGTexture::Linear);
        pictureTexture->setFiltering(QSGTexture::Linear);
        node->setTextures(mapTexture, pictureTexture, SignatureGlyphs::pixelFraction(m_text, m_size, scale));
    }
    node->setRect(rect);
    node->setColor(m_color);
    // Handed over at each sync, ahead of the preprocess() of the same frame.
    node->setTimeline(timeline);
    return node;
}

// The textures belong to the node, so nothing is deleted here; the flag has them built again at
// the next sync.
void SignatureText::releaseResources()
{
    m_contentChanged = true;
}
