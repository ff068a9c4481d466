#include "LogoTraceLoaderState.h"

#include <algorithm>
#include <cmath>

void LogoTraceLoaderState::appear(bool loading, bool reduceMotion)
{
    if (reduceMotion)
        showFilledNow();
    else if (!loading)
        finish(reduceMotion);
}

void LogoTraceLoaderState::loadingChanged(bool loading, bool reduceMotion)
{
    if (!loading)
        finish(reduceMotion);
}

void LogoTraceLoaderState::finish(bool reduceMotion)
{
    if (m_phase != Phase::Loop)
        return;
    if (reduceMotion) {
        showFilledNow();
        return;
    }
    m_phase = Phase::ClosingOutline;
    if (m_hooks.changed)
        m_hooks.changed();
    if (m_hooks.animateClose)
        m_hooks.animateClose(closeSeconds);
    else
        setCloseProgress(1);
    auto fadeStep = [this] {
        m_phase = Phase::FadingFill;
        if (m_hooks.changed)
            m_hooks.changed();
        if (m_hooks.animateFill)
            m_hooks.animateFill(m_fillFadeSeconds);
        else
            setFillOpacity(1);
        auto doneStep = [this] { reachDone(); };
        if (m_hooks.schedule)
            m_hooks.schedule(m_fillFadeSeconds, doneStep);
        else
            doneStep();
    };
    if (m_hooks.schedule)
        m_hooks.schedule(closeSeconds, fadeStep);
    else
        fadeStep();
}

void LogoTraceLoaderState::showFilledNow()
{
    m_fillOpacity = 1;
    reachDone();
}

void LogoTraceLoaderState::reachDone()
{
    m_phase = Phase::Done;
    if (m_hooks.changed)
        m_hooks.changed();
    if (!m_didFinish) {
        m_didFinish = true;
        if (m_hooks.onDone)
            m_hooks.onDone();
    }
}

void LogoTraceLoaderState::setCloseProgress(double v)
{
    m_closeProgress = std::clamp(v, 0.0, 1.0);
    if (m_hooks.changed)
        m_hooks.changed();
}

void LogoTraceLoaderState::setFillOpacity(double v)
{
    m_fillOpacity = std::clamp(v, 0.0, 1.0);
    if (m_hooks.changed)
        m_hooks.changed();
}

double LogoTraceLoaderState::segmentStart(double seconds, double loop)
{
    if (loop <= 0)
        return 0;
    const double q = seconds / loop;
    return q - std::trunc(q);
}

QList<LogoTraceLoaderState::Piece> LogoTraceLoaderState::segmentPieces(double start, double length)
{
    const double end = start + length;
    QList<Piece> out{{start, std::min(end, 1.0)}};
    if (end > 1)
        out.append({0, end - 1});
    return out;
}

double LogoTraceLoaderState::faintLineWidth(double strokeWidth)
{
    return std::max(0.5 * strokeWidth, 1.0);
}
