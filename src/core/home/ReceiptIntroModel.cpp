#include "ReceiptIntroModel.h"

#include <algorithm>
#include <cmath>

const QList<double> &ReceiptIntroModel::feedSteps()
{
    static const QList<double> steps = {0.09, 0.19, 0.30, 0.42, 0.55, 0.68, 0.80, 0.90, 0.97, 1.0};
    return steps;
}

ReceiptIntroModel::ReceiptIntroModel(QObject *parent) : ReceiptIntroModel(WebScheduler::system(), parent)
{}

ReceiptIntroModel::ReceiptIntroModel(WebScheduler *scheduler, QObject *parent) : QObject(parent), m_scheduler(scheduler)
{}

ReceiptIntroModel::~ReceiptIntroModel()
{
    cancel();
}

QString ReceiptIntroModel::status() const
{
    return m_isPrinting ? QStringLiteral("Printing your receipt") : QStringLiteral("All set. It's on us.");
}

void ReceiptIntroModel::setReduceMotion(bool on)
{
    if (m_reduceMotion == on)
        return;
    m_reduceMotion = on;
    emit stateChanged();
}

void ReceiptIntroModel::at(double seconds, std::function<void()> step)
{
    m_pending.append(m_scheduler->after(seconds, this, std::move(step)));
}

void ReceiptIntroModel::apply(const QString &p, const QVariant &value, double duration, const QString &curve, double delay)
{
    if (p == QLatin1String("panned"))
        m_panned = value.toBool();
    else if (p == QLatin1String("feed"))
        m_feed = value.toDouble();
    else if (p == QLatin1String("isPrinting"))
        m_isPrinting = value.toBool();
    else if (p == QLatin1String("falling"))
        m_falling = value.toBool();
    else if (p == QLatin1String("printerGone"))
        m_printerGone = value.toBool();
    else if (p == QLatin1String("fallLayerReady"))
        m_fallLayerReady = value.toBool();
    else if (p == QLatin1String("backdrop"))
        m_backdrop = value.toDouble();
    emit changeRequested(p, value, duration, curve, delay);
    emit stateChanged();
}

void ReceiptIntroModel::play()
{
    cancel();
    if (m_reduceMotion) {
        apply(QStringLiteral("panned"), true);
        apply(QStringLiteral("feed"), 1.0);
        apply(QStringLiteral("isPrinting"), false);
        at(1.6, [this] { apply(QStringLiteral("backdrop"), 0.0, 0.45, QStringLiteral("easeOut")); });
        at(1.6 + 0.48, [this] { end(); });
        return;
    }
    apply(QStringLiteral("panned"), true, 1.0, QStringLiteral("pan"));
    const QList<double> &steps = feedSteps();
    for (int k = 0; k < steps.size(); ++k) {
        const double value = steps.at(k);
        at(1.25 + 0.175 * k, [this, value] { apply(QStringLiteral("feed"), value, 0.13, QStringLiteral("linear")); });
    }
    at(3.0, [this] {
        apply(QStringLiteral("isPrinting"), false);
        apply(QStringLiteral("fallLayerReady"), true);
    });
    at(3.8, [this] {
        apply(QStringLiteral("falling"), true);
        apply(QStringLiteral("printerGone"), true, 0.9, QStringLiteral("pan"));
        apply(QStringLiteral("fall"), 1.0, 2.8, QStringLiteral("linear"));
        apply(QStringLiteral("backdrop"), 0.0, 1.8, QStringLiteral("easeInOut"), 0.7);
    });
    at(3.8 + 2.85, [this] { end(); });
}

void ReceiptIntroModel::end()
{
    m_pending.clear();
    if (onFinished)
        onFinished();
    emit finished();
}

void ReceiptIntroModel::skip()
{
    cancel();
    if (onFinished)
        onFinished();
    emit finished();
}

void ReceiptIntroModel::cancel()
{
    for (WebScheduler::Handle h : std::as_const(m_pending))
        m_scheduler->cancel(h);
    m_pending.clear();
}

QVariantMap ReceiptIntroModel::fallAt(double p, double width, double height, const QRectF &start) const
{
    const ReceiptPaper::Fall f = ReceiptPaper::fall(p, QSizeF(width, height), start);
    return {
        {QStringLiteral("rotation"), f.rotationDegrees},
        {QStringLiteral("x"), f.offset.x()},
        {QStringLiteral("y"), f.offset.y()},
        {QStringLiteral("shadowOpacity"), f.shadowOpacity},
        {QStringLiteral("shadowRadius"), f.shadowRadius},
        {QStringLiteral("shadowY"), f.shadowY},
    };
}

QList<QPointF> ReceiptPaper::tornEdge(const QRectF &r, int teeth, double depth)
{
    QList<QPointF> points = {r.topLeft(), r.topRight(), QPointF(r.right(), r.bottom() - depth)};
    const int n = 2 * teeth;
    const double step = r.width() / n;
    for (int i = 1; i <= n; ++i)
        points.append(QPointF(r.right() - i * step, i % 2 == 1 ? r.bottom() : r.bottom() - depth));
    return points;
}

double ReceiptPaper::fallCurve(double p)
{
    return std::log(std::cosh(p / 0.32)) / 2.433781412644274;
}

ReceiptPaper::Fall ReceiptPaper::fall(double p, const QSizeF &window, const QRectF &start)
{
    const double W = window.width(), H = window.height();
    const bool none = start == QRectF();
    const double y0 = none ? H / 2 - 165 : start.top();
    const double x0 = none ? 0 : start.center().x() - W / 2;
    Fall f;
    const double r = std::min(4 * p, 1.0);
    const double s = std::sin(2.2 * M_PI * p);
    f.rampedSway = r;
    f.tipAway = std::min(p / 0.6, 1.0);
    f.curl = std::clamp((p - 0.25) / 0.6, 0.0, 1.0);
    const double D = H + 80 - y0;
    const Glow shadow = fallShadow(p);
    f.shadowOpacity = shadow.opacity;
    f.shadowRadius = shadow.radius;
    f.shadowY = shadow.dy;
    f.rotationDegrees = r * (6 * p + 9 * (1 - 0.5 * p) * s);
    f.offset = QPointF(x0 + 46 * r * s, (y0 - 40) + fallCurve(p) * D);
    return f;
}

QList<ReceiptPaper::Slice> ReceiptPaper::slices(double a, double c, double w, double canvasHeight)
{
    QList<Slice> out;
    out.reserve(40);
    for (int i = 0; i < 40; ++i) {
        const double u = 2 * (i + 0.5) / 40 - 1;
        Slice s;
        s.clip = QRectF(i * w / 40, 0, w / 40 + 0.6, canvasHeight);
        const double h = kHeight * (1 - 0.62 * a * a) * (1 - 0.12 * c * u * u);
        const double y = 40 + 0.5 * a * (kHeight - h) - 34 * c * u * u;
        s.image = QRectF(0, y, kWidth, h);
        s.shade = 0.1 * c * (1 - u * u) - 0.08 * c * u * u;
        out.append(s);
    }
    return out;
}

ReceiptPaper::Glow ReceiptPaper::fallShadow(double p)
{
    const double r = std::min(4 * p, 1.0);
    const double a = std::min(p / 0.6, 1.0);
    return {0.3 * r * (1 - 0.5 * a), 14 + 10 * a, 10 + 16 * a};
}

double ReceiptPaper::glowReach(const Glow &glow)
{
    // Three box passes of half the radius each reach 1.5 radii past the edge.
    return 1.5 * glow.radius + std::abs(glow.dy) + 1;
}
