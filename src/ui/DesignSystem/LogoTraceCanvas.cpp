#include "LogoTraceCanvas.h"

#include "PainterPaths.h"
#include "design/SarvelLogo.h"
#include "foundation/ReferenceDate.h"

#include <QDateTime>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

namespace {
const QPainterPath &shacklePath()
{
    static const QPainterPath p = PainterPaths::strokeOutline(PainterPaths::toPainterPath(SarvelLogo::shackleCenterLine()),
                                                              SarvelLogo::shackleLineWidth, Qt::RoundCap);
    return p;
}
const QPainterPath &bodyPath()
{
    static const QPainterPath p = [] {
        QPainterPath b = PainterPaths::toPainterPath(SarvelLogo::body());
        b.setFillRule(Qt::OddEvenFill);
        return b;
    }();
    return p;
}
// Shackle and body as one shape, so the fading fill has no darker overlap under the body.
const QPainterPath &solidPadlock()
{
    static const QPainterPath p = shacklePath().united(bodyPath());
    return p;
}
const QPainterPath &tracePainterPath()
{
    static const QPainterPath p = PainterPaths::toPainterPath(SarvelLogo::traceLines());
    return p;
}
} // namespace

LogoTraceCanvas::LogoTraceCanvas(QQuickItem *parent)
    : QQuickPaintedItem(parent),
      m_state(LogoTraceLoaderState::Hooks{[this](double s) {
                                              m_closeAnimation->setDuration(int(s * 1000));
                                              m_closeAnimation->start();
                                          },
                                          [this](double s) {
                                              m_fillAnimation->setDuration(int(s * 1000));
                                              m_fillAnimation->start();
                                          },
                                          // Timers parented to the item: a loader that goes away takes its pending steps along.
                                          [this](double s, std::function<void()> step) {
                                              QTimer::singleShot(int(s * 1000), this, std::move(step));
                                          },
                                          [this] {
                                              emit stateChanged();
                                              update();
                                          },
                                          [this] { emit done(); }})
{
    setAntialiasing(true);
    m_closeAnimation = new QVariantAnimation(this);
    m_closeAnimation->setStartValue(0.0);
    m_closeAnimation->setEndValue(1.0);
    m_closeAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_closeAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { m_state.setCloseProgress(v.toDouble()); });
    m_fillAnimation = new QVariantAnimation(this);
    m_fillAnimation->setStartValue(0.0);
    m_fillAnimation->setEndValue(1.0);
    m_fillAnimation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_fillAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { m_state.setFillOpacity(v.toDouble()); });
}

LogoTraceCanvas::~LogoTraceCanvas() = default;

void LogoTraceCanvas::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    m_appeared = true;
    tick();
    m_state.appear(m_loading, m_reduceMotion);
}

void LogoTraceCanvas::setLoading(bool on)
{
    if (on == m_loading)
        return;
    m_loading = on;
    emit loadingChanged();
    if (m_appeared)
        m_state.loadingChanged(on, m_reduceMotion);
}

void LogoTraceCanvas::setStrokeWidth(double w)
{
    if (w == m_strokeWidth)
        return;
    m_strokeWidth = w;
    emit strokeWidthChanged();
    update();
}

void LogoTraceCanvas::setFillFadeSeconds(double s)
{
    if (s == m_fillFadeSeconds)
        return;
    m_fillFadeSeconds = s;
    m_state.setFillFadeSeconds(s);
    emit fillFadeSecondsChanged();
}

void LogoTraceCanvas::setReduceMotion(bool on)
{
    if (on == m_reduceMotion)
        return;
    m_reduceMotion = on;
    emit reduceMotionChanged();
    emit stateChanged();
    update();
}

void LogoTraceCanvas::setColor(const QColor &c)
{
    if (c == m_color)
        return;
    m_color = c;
    emit colorChanged();
    update();
}

LogoTraceCanvas::Phase LogoTraceCanvas::phase() const
{
    switch (m_state.phase()) {
    case LogoTraceLoaderState::Phase::Loop:
        return Phase::Loop;
    case LogoTraceLoaderState::Phase::ClosingOutline:
        return Phase::ClosingOutline;
    case LogoTraceLoaderState::Phase::FadingFill:
        return Phase::FadingFill;
    case LogoTraceLoaderState::Phase::Done:
        break;
    }
    return Phase::Done;
}

void LogoTraceCanvas::tick()
{
    const double seconds = ReferenceDate::toSeconds(QDateTime::currentDateTimeUtc());
    m_segmentStart = LogoTraceLoaderState::segmentStart(seconds, m_loopSeconds);
    if (segmentRunning())
        update();
}

void LogoTraceCanvas::paint(QPainter *painter)
{
    const double side = std::min(width(), height());
    if (side <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->scale(side / 100, side / 100);

    auto pen = [this](double w, Qt::PenCapStyle cap) {
        QPen p(m_color, w, Qt::SolidLine, cap, Qt::RoundJoin);
        p.setMiterLimit(10);
        return p;
    };
    painter->setBrush(Qt::NoBrush);
    painter->setOpacity(0.18);
    painter->setPen(pen(LogoTraceLoaderState::faintLineWidth(m_strokeWidth), Qt::FlatCap));
    painter->drawPath(tracePainterPath());
    painter->setOpacity(1);

    const auto &lines = SarvelLogo::traceLines();
    if (segmentRunning()) {
        painter->setPen(pen(m_strokeWidth, Qt::RoundCap));
        for (const auto &piece : LogoTraceLoaderState::segmentPieces(m_segmentStart))
            painter->drawPath(PainterPaths::toPainterPath(PathGeometry::trimmed(lines, piece.from, piece.to)));
    }
    if (m_state.showsClosingOutline()) {
        painter->setPen(pen(m_strokeWidth, Qt::RoundCap));
        painter->drawPath(PainterPaths::toPainterPath(PathGeometry::trimmed(lines, 0, m_state.closeProgress())));
    }
    if (m_state.showsFill()) {
        painter->setOpacity(m_state.fillOpacity());
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_color);
        painter->drawPath(solidPadlock());
    }
}
