#pragma once

#include "foundation/WebScheduler.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariant>
#include <QVariantMap>
#include <functional>

// The welcome after a fresh sign-in: a printer slides up, prints a receipt, flies off, and the
// receipt falls out of the window. The timeline runs on the web scheduler; a skip or a hide
// ends it.
class ReceiptIntroModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool panned READ panned NOTIFY stateChanged)
    Q_PROPERTY(double feed READ feed NOTIFY stateChanged)
    Q_PROPERTY(bool isPrinting READ isPrinting NOTIFY stateChanged)
    Q_PROPERTY(bool falling READ falling NOTIFY stateChanged)
    Q_PROPERTY(bool printerGone READ printerGone NOTIFY stateChanged)
    Q_PROPERTY(bool fallLayerReady READ fallLayerReady NOTIFY stateChanged)
    Q_PROPERTY(double backdrop READ backdrop NOTIFY stateChanged)
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY stateChanged)
public:
    static const QList<double> &feedSteps();

    explicit ReceiptIntroModel(QObject *parent = nullptr);
    ReceiptIntroModel(WebScheduler *scheduler, QObject *parent = nullptr);
    ~ReceiptIntroModel() override;

    bool panned() const { return m_panned; }
    double feed() const { return m_feed; }
    bool isPrinting() const { return m_isPrinting; }
    bool falling() const { return m_falling; }
    bool printerGone() const { return m_printerGone; }
    bool fallLayerReady() const { return m_fallLayerReady; }
    double backdrop() const { return m_backdrop; }
    QString status() const;
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

    // Called once when the intro ends, by its timeline or by a skip.
    std::function<void()> onFinished;

    // The view came on screen: the timeline starts.
    Q_INVOKABLE void play();
    // A click, a key or the accessibility action: the timeline stops and the intro ends.
    Q_INVOKABLE void skip();
    // The view went away: the timeline stops without ending the intro.
    Q_INVOKABLE void cancel();
    bool isPlaying() const { return !m_pending.isEmpty(); }
    // The falling copy's rotation, offset and shadow at `p` in a window of `width` x `height`.
    Q_INVOKABLE QVariantMap fallAt(double p, double width, double height, const QRectF &start) const;

signals:
    // Each change as the timeline makes it, for the view to animate.
    void changeRequested(const QString &property, const QVariant &value, double duration, const QString &curve, double delay);
    void stateChanged();
    void finished();

private:
    void at(double seconds, std::function<void()> step);
    // One state change, with the animation the view gives it: `duration` in seconds (0 sets it
    // at once), `curve` "pan" (0.77, 0, 0.175, 1), "linear", "easeOut" or "easeInOut".
    void apply(const QString &property, const QVariant &value, double duration = 0, const QString &curve = QString(),
               double delay = 0);
    void end();

    WebScheduler *m_scheduler;
    QList<WebScheduler::Handle> m_pending;
    bool m_reduceMotion = false;
    bool m_panned = false;
    double m_feed = 0;
    bool m_isPrinting = true;
    bool m_falling = false;
    bool m_printerGone = false;
    bool m_fallLayerReady = false;
    double m_backdrop = 1;
};

// The paper's torn bottom edge and the falling copy of the receipt.
namespace ReceiptPaper {
inline constexpr double kWidth = 250;
inline constexpr double kHeight = 330;
inline constexpr int kTeeth = 24;
inline constexpr double kDepth = 5;

// The outline of `rect` with `teeth` zig-zag teeth `depth` deep along its bottom edge.
QList<QPointF> tornEdge(const QRectF &rect, int teeth, double depth);

// g(0) = 0, g(1) = 1; slow at first, close to linear at the end.
double fallCurve(double p);

struct Fall
{
    double rampedSway = 0;
    double tipAway = 0;
    double curl = 0;
    double rotationDegrees = 0;
    QPointF offset; // of the 250 x 410 drawing area, from the window's top centre
    double shadowOpacity = 0;
    double shadowRadius = 0;
    double shadowY = 0;
};
// The fall at progress `p` in a window of `size`, from the receipt's resting frame `start`
// (the zero rectangle when none was reported).
Fall fall(double p, const QSizeF &window, const QRectF &start);

struct Slice
{
    QRectF clip; // in the drawing area
    QRectF image; // where the whole receipt image is drawn
    double shade = 0; // > 0: black at that opacity; < 0: white at its opposite
};
// The 40 slices of the drawing area (canvas width `w`) at tip-away `a` and curl `c`.
QList<Slice> slices(double a, double c, double w = kWidth, double canvasHeight = 410);

// A soft shadow or glow: the shape's silhouette blurred by `radius`, moved `dy` down, at `opacity`.
struct Glow
{
    double opacity = 0;
    double radius = 0;
    double dy = 0;
};
// How far past its shape a glow can still show: the blur's reach plus the offset.
double glowReach(const Glow &glow);

// The printer: a 320-point body with 24-point corners under a violet glow, and the black paper
// slot (272 x 8, a capsule) with a violet glow of its own.
inline constexpr double kPrinterWidth = 320;
inline constexpr double kPrinterCornerRadius = 24;
inline constexpr Glow kPrinterShadow{0.35, 30, 14};
inline constexpr double kSlotWidth = 272;
inline constexpr double kSlotHeight = 8;
inline constexpr Glow kSlotGlow{0.5, 6, 0};
// The falling copy's shadow at progress `p`: black, growing softer and lower as the paper tips.
Glow fallShadow(double p);
} // namespace ReceiptPaper
