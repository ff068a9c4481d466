#pragma once

#include <QGlyphRun>

#include "design/PathGeometry.h"

#include <QColor>
#include <QImage>
#include <QMetaObject>
#include <QPainterPath>
#include <QPointer>
#include <QQuickItem>

#include <atomic>
#include <functional>
#include <memory>

// One title's outline in the script face: path with the ink's top left at (margin, margin), the
// measured size, and the path flattened for tracing. Built once per size and text.
struct SignatureOutline
{
    QPainterPath path;
    QSizeF size;
    QList<PathGeometry::Polyline> lines;
    // Glyphs with no outline to trace (colour emoji): shown with the fill.
    QList<QGlyphRun> pictures;
};

namespace SignatureGlyphs {
const SignatureOutline &make(const QString &text, double size);
int cacheSize();
// What the writing is drawn from, at `scale` pixels a point (one picture per title, size and
// scale, kept for the life of the process): in each pixel, the fraction of the outline's length at
// which the pen first covers it (red the high byte, green the low; 0xffff where it never does),
// the coverage of the pen's line (blue) and of the filled glyphs (alpha). Its bytes are read as
// they are, never blended.
const QImage &writingMap(const QString &text, double size, double scale);
// The colour glyphs at `scale`, premultiplied; a null image when the title has none.
QImage pictures(const QString &text, double size, double scale);
// The fraction of the outline's length one pixel of it takes at `scale`.
double pixelFraction(const QString &text, double size, double scale);
} // namespace SignatureGlyphs

// What the scene graph tells the title about its frames, from the thread that draws them.
struct SignatureFrames
{
    // The writing (by its number) whose whole title the frame being drawn shows, or -1.
    std::atomic<int> drawingWhole{-1};
    // The same for the last frame put on screen.
    std::atomic<int> shownWhole{-1};
    // The stroke of the last frame drawn, in millionths (for the tests).
    std::atomic<int> drawnStroke{0};
};

// A title written out by a pen stroke along its glyph outlines, then filled. The writing follows
// time, not frames: each frame shows where the pen is at that moment, and the frames of the writing
// are drawn by the scene graph on its own thread, so they go on while the GUI thread is busy.
// `written` turns true once a frame showing the whole title has been put on screen.
class SignatureText : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(double duration MEMBER m_duration NOTIFY parametersChanged)
    Q_PROPERTY(double delay MEMBER m_delay NOTIFY parametersChanged)
    Q_PROPERTY(QString playKey MEMBER m_playKey NOTIFY parametersChanged)
    Q_PROPERTY(bool waitsForIntro MEMBER m_waitsForIntro NOTIFY parametersChanged)
    Q_PROPERTY(bool reduceMotion MEMBER m_reduceMotion NOTIFY parametersChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(double fillOpacity READ fillOpacity NOTIFY progressChanged)
    Q_PROPERTY(bool written READ written NOTIFY writtenChanged)

public:
    explicit SignatureText(QQuickItem *parent = nullptr);
    ~SignatureText() override;

    QString text() const { return m_text; }
    void setText(const QString &t);
    double size() const { return m_size; }
    void setSize(double s);
    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    double progress() const;
    double fillOpacity() const;
    bool written() const { return m_written; }

    // The writing's time in milliseconds, from any thread; a monotonic clock unless a test set
    // one (nullptr puts the monotonic clock back).
    static qint64 nowMs();
    static void setTimeSource(std::function<qint64()> source);
    // The stroke of the last frame the scene graph drew (0 to 1).
    double drawnStroke() const;

signals:
    void textChanged();
    void sizeChanged();
    void parametersChanged();
    void colorChanged();
    void progressChanged();
    void writtenChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void releaseResources() override;
    void updateAccessibleLabel();

private:
    enum class Mode { Blank, Writing, Finished };

    void appear();
    void start();
    void setMode(Mode mode);
    void setWritten(bool on);
    void remeasure();
    void watchWindow();
    void frameShown();
    QImage paintedFrame(double stroke, double fill, double scale) const;

    QString m_text;
    double m_size = 30;
    double m_duration = 1.5;
    double m_delay = 0.15;
    QString m_playKey;
    bool m_waitsForIntro = false;
    bool m_reduceMotion = false;
    QColor m_color = Qt::white;
    bool m_complete = false;
    bool m_started = false;
    Mode m_mode = Mode::Blank;
    qint64 m_startMs = 0;
    int m_generation = 0;
    bool m_written = false;
    bool m_contentChanged = true;
    std::shared_ptr<SignatureFrames> m_frames = std::make_shared<SignatureFrames>();
    QPointer<QQuickWindow> m_window;
    QList<QMetaObject::Connection> m_windowWatch;
    QList<QMetaObject::Connection> m_frameWatch;
};
