#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QRectF>

// The ghost fibres, drawn while `running` as often as their movement shows (at most every 50 ms). The glow is painted and blurred
// at a quarter of the size and scaled up by the scene graph; the thin lines are scene-graph
// geometry, so a frame costs no full-size raster. Stopped, it keeps its last frame.
class GhostFibersItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY changed)
    Q_PROPERTY(QColor glowColor READ glowColor WRITE setGlowColor NOTIFY changed)
    Q_PROPERTY(int layers READ layers WRITE setLayers NOTIFY changed)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY changed)
    Q_PROPERTY(int frames READ frames NOTIFY framePainted)
public:
    explicit GhostFibersItem(QQuickItem *parent = nullptr);
    ~GhostFibersItem() override;

    QColor lineColor() const { return m_line; }
    void setLineColor(const QColor &c);
    QColor glowColor() const { return m_glow; }
    void setGlowColor(const QColor &c);
    int layers() const { return m_layers; }
    void setLayers(int n);
    bool running() const { return m_running; }
    void setRunning(bool on);
    // Frames built for the scene graph so far.
    int frames() const { return m_frames; }

    // The glow layer of a frame: every fibre at a quarter of the size, blurred, with `glowPad()`
    // quarter-scale pixels of room on each side.
    static QImage glowImage(int layers, QSizeF size, double t, QColor glow);
    static constexpr int glowPad() { return 4; }
    // Where a glow layer holds any glow, in its own pixels: for each row of 4-pixel tiles, one
    // rectangle per run of tiles with some glow in them. The empty part of the layer is not drawn,
    // and a run is one quad where its tiles would be many.
    static QList<QRect> glowRuns(const QImage &layer);

signals:
    void changed();
    void framePainted();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void scheduleFrame();

    QColor m_line = Qt::white;
    QColor m_glow = Qt::white;
    int m_layers = 5;
    bool m_running = false;
    quint64 m_frameHandle = 0;
    double m_time = 0;
    int m_frames = 0;
};

// The sign-in screen's backdrop: the corner-to-corner gradient from `topColor` to `bottomColor`
// with `accent`'s light round the top edge's centre, as opaque triangles with colours between
// their corners. It is still, and opaque, so a frame of the fibres above it draws it without
// blending and with no texture to read.
class SignInBackdropItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor topColor READ topColor WRITE setTopColor NOTIFY changed)
    Q_PROPERTY(QColor bottomColor READ bottomColor WRITE setBottomColor NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY changed)
public:
    explicit SignInBackdropItem(QQuickItem *parent = nullptr);
    QColor topColor() const { return m_top; }
    void setTopColor(const QColor &c);
    QColor bottomColor() const { return m_bottom; }
    void setBottomColor(const QColor &c);
    QColor accent() const { return m_accent; }
    void setAccent(const QColor &c);

signals:
    void changed();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void set(QColor &field, const QColor &c);

    QColor m_top = Qt::black;
    QColor m_bottom = Qt::black;
    QColor m_accent = Qt::transparent;
};

// The printed receipt: paper, items and the torn bottom edge, 250 x 330 points. `image(2)` is the
// 500 x 660 snapshot the fall draws.
class ReceiptPaperItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit ReceiptPaperItem(QQuickItem *parent = nullptr);
    static QImage image(double scale);
    static void paintReceipt(QPainter &painter);
    void paint(QPainter *painter) override;
};

// The falling copy of the receipt: the snapshot in 40 slices that tip away and curl, with its
// shadow. The 250 x 410 drawing area sits `margin` points inside the item, so the shadow has
// room on every side; the item's centre is the area's centre.
class FallingReceiptItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(double margin READ margin CONSTANT)
public:
    explicit FallingReceiptItem(QQuickItem *parent = nullptr);
    double progress() const { return m_progress; }
    void setProgress(double p);
    double margin() const;
    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    void paintSlices(QPainter &painter, bool silhouette) const;

    double m_progress = 0;
    QImage m_snapshot;
};

// The receipt printer's body: the violet glow beneath it, the dark gradient and the violet-to-
// magenta outline. The body sits `spill` points inside the item, room for the glow.
class ReceiptPrinterBodyItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double spill READ spill CONSTANT)
public:
    explicit ReceiptPrinterBodyItem(QQuickItem *parent = nullptr);
    double spill() const;
    void paint(QPainter *painter) override;

private:
    QImage m_glow;
    QSize m_glowFor;
};

// The printer's paper slot: a black capsule with a thin violet outline inside a violet glow,
// `spill` points inside the item.
class ReceiptSlotItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double spill READ spill CONSTANT)
public:
    explicit ReceiptSlotItem(QQuickItem *parent = nullptr);
    double spill() const;
    void paint(QPainter *painter) override;

private:
    QImage m_glow;
    QSize m_glowFor;
};
