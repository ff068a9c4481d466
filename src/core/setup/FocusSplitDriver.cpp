/*
 * Computes where the hero and the card column stand for a given scroll offset, and smooths that
 * offset over time. The geometry functions are pure: sizes and offsets go in, positions come out.
 * The driver keeps the raw offset and a smoothed one that trails it; `update` sets the target and
 * starts the filter, and `tick` moves the smoothed value closer until it lands and the filter
 * stops.
 */
#include "FocusSplitDriver.h"

#include <QElapsedTimer>
#include <cmath>
#include <memory>

namespace FocusSplit {

// Two equal columns with a gap of 24: a content width of 1024 gives 500 each. Widths under 24 give
// 0.
double columnWidth(double contentWidth)
{
    return qMax(0.0, (contentWidth - 24) * 0.5);
}

double heroHeight(double fullHeight, double topInset)
{
    return qMin(600.0, qMax(200.0, fullHeight - topInset - 40));
}

// Centres the hero in the space below the inset. With height 800 and inset 50, 750 is free and the
// hero takes 600, so it drops 75; a hero taller than the free space drops 0.
double heroDrop(double fullHeight, double topInset)
{
    const double free = qMax(0.0, fullHeight - topInset);
    return qMax(0.0, (free - heroHeight(fullHeight, topInset)) * 0.5);
}

// Cubic ease in and out for t from 0 to 1. Both branches give 0.5 at t = 0.5, so the curve has no
// jump.
double ease(double t)
{
    if (t < 0.5)
        return 4 * t * t * t;
    const double u = 2 - 2 * t;
    return 1 - u * u * u / 2;
}

double progress(double smooth)
{
    return qMin(1.0, qMax(0.0, smooth / distance));
}

// The sideways move fills the first 45% of the distance, up to 216 points; `lift` starts where it
// ends, so the two never overlap.
double slide(double smooth)
{
    return ease(qMin(1.0, qMax(0.0, progress(smooth) / 0.45)));
}

double lift(double smooth)
{
    return ease(qMin(1.0, qMax(0.0, (progress(smooth) - 0.45) / 0.55)));
}

QPointF columnOffset(double contentWidth, double fullHeight, double topInset, double raw, double smooth)
{
    const double column = columnWidth(contentWidth);
    const double x = (contentWidth - column) * 0.5 * slide(smooth);
    const double start = topInset + 24 + heroHeight(fullHeight, topInset);
    const double end = topInset + 8;
    // The column lies in scrolled content, so the smoothed offset is added to cancel the scroll,
    // and raw minus smooth hides the filter's lag. With height 800 and inset 50, y runs from 674
    // at rest to 58 + 480 = 538 at offset 480, which is 58 on screen. Past 480 the added part
    // stays fixed and the column scrolls normally.
    const double y = start + (end - start) * lift(smooth) + qMin(distance, qMax(0.0, smooth)) + (raw - smooth);
    return {x, y};
}

QPointF heroOffset(double contentWidth, double sideInset, double fullHeight, double topInset, double smooth)
{
    const double column = columnWidth(contentWidth);
    const double x = sideInset + (contentWidth - column) * 0.5 * (1 - slide(smooth));
    const double y = topInset + heroDrop(fullHeight, topInset) * lift(smooth);
    return {x, y};
}

QPointF columnPosition(double contentWidth, double sideInset, double fullHeight, double topInset, double raw, double smooth)
{
    const QPointF offset = columnOffset(contentWidth, fullHeight, topInset, raw, smooth);
    return {sideInset + (contentWidth - columnWidth(contentWidth)) * 0.5 + offset.x(), offset.y()};
}

bool pointerOnHero(const QPointF &local, double contentWidth, double fullHeight, double topInset)
{
    return local.x() >= 0 && local.x() <= columnWidth(contentWidth) && local.y() >= 0 &&
        local.y() <= heroHeight(fullHeight, topInset);
}

} // namespace FocusSplit

namespace {
FocusSplitDriver::MonotonicClock steadyClock()
{
    // The returned function shares ownership of the timer, which must outlive this call.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}
} // namespace

FocusSplitDriver::FocusSplitDriver(QObject *parent) : FocusSplitDriver(steadyClock(), parent)
{}

// `m_lastTick` reads `m_clock`, so `m_clock` must stay declared before it in the class.
FocusSplitDriver::FocusSplitDriver(MonotonicClock clock, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_lastTick(m_clock())
{}

void FocusSplitDriver::update(double offset, bool reduceMotion)
{
    if (offset != m_raw) {
        m_raw = offset;
        emit rawOffsetChanged();
    }
    // A filter still running isn't stopped here; its next tick finds no distance left and ends it.
    if (reduceMotion) {
        setSmooth(offset);
        return;
    }
    if (m_smoothing)
        return;
    if (std::abs(m_raw - m_smooth) <= 0.25)
        return;
    // Restarts the time base, or the idle time since the last tick would count as one huge first
    // step.
    m_lastTick = m_clock();
    setSmoothing(true);
}

void FocusSplitDriver::tick()
{
    if (!m_smoothing)
        return;
    const qint64 now = m_clock();
    // A clock is only ever read forwards here; a step back counts as no time.
    const double dt = qMax<qint64>(0, now - m_lastTick) / 1000.0;
    m_lastTick = now;
    // Taking the share from elapsed time makes the speed independent of the frame rate: 250 ms
    // covers about 63% of the gap, in one step or in many.
    const double alpha = 1 - std::exp(-4 * dt);
    const double next = m_smooth + (m_raw - m_smooth) * alpha;
    // An exponential approach never quite arrives, so the last quarter point is snapped and the
    // filter ends.
    if (std::abs(m_raw - next) < 0.25) {
        setSmooth(m_raw);
        setSmoothing(false);
    } else {
        setSmooth(next);
    }
}

void FocusSplitDriver::setSmooth(double value)
{
    if (value == m_smooth)
        return;
    m_smooth = value;
    emit smoothOffsetChanged();
}

void FocusSplitDriver::setSmoothing(bool on)
{
    if (on == m_smoothing)
        return;
    m_smoothing = on;
    emit isSmoothingChanged();
}
