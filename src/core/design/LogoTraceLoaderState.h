#pragma once

#include <QList>
#include <functional>

// The loader's phases: the running segment, then the closing outline, the fill, done.
class LogoTraceLoaderState
{
public:
    enum class Phase { Loop, ClosingOutline, FadingFill, Done };

    // The view supplies how to animate and how to schedule the delayed steps; the delayed
    // steps are owned by the view, so they die with it.
    struct Hooks
    {
        std::function<void(double seconds)> animateClose; // closeProgress 0 -> 1, ease-in-out
        std::function<void(double seconds)> animateFill; // fillOpacity 0 -> 1, ease-out
        std::function<void(double seconds, std::function<void()>)> schedule;
        std::function<void()> changed; // phase or values changed
        std::function<void()> onDone;
    };

    static constexpr double closeSeconds = 0.45;
    static constexpr double segmentLength = 0.16;

    explicit LogoTraceLoaderState(Hooks hooks) : m_hooks(std::move(hooks)) {}

    Phase phase() const { return m_phase; }
    double closeProgress() const { return m_closeProgress; }
    double fillOpacity() const { return m_fillOpacity; }
    bool didFinish() const { return m_didFinish; }

    void setFillFadeSeconds(double s) { m_fillFadeSeconds = s; }

    void appear(bool loading, bool reduceMotion);
    void loadingChanged(bool loading, bool reduceMotion);
    void finish(bool reduceMotion);
    void showFilledNow();

    // Values the animations write.
    void setCloseProgress(double v);
    void setFillOpacity(double v);

    bool showsSegment(bool reduceMotion) const { return m_phase == Phase::Loop && !reduceMotion; }
    bool showsClosingOutline() const { return m_phase == Phase::ClosingOutline || m_phase == Phase::FadingFill; }
    bool showsFill() const { return m_phase == Phase::FadingFill || m_phase == Phase::Done; }

    // Where the running segment starts at `seconds` since the reference date: the fractional
    // part of seconds / loop, truncated toward zero.
    static double segmentStart(double seconds, double loopDurationSeconds);
    // The one or two stretches of the trace the segment covers, as (from, to) fraction pairs.
    struct Piece
    {
        double from;
        double to;
    };
    static QList<Piece> segmentPieces(double start, double length = segmentLength);
    static double faintLineWidth(double strokeWidth);

private:
    void reachDone();

    Hooks m_hooks;
    Phase m_phase = Phase::Loop;
    double m_closeProgress = 0;
    double m_fillOpacity = 0;
    double m_fillFadeSeconds = 0.35;
    bool m_didFinish = false;
};
