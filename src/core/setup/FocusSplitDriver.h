#pragma once

#include <QObject>
#include <QPointF>
#include <functional>

// The geometry of the focus page's split: a hero and a card column that trade places over the
// first 480 points of scrolling.
namespace FocusSplit {

inline constexpr double distance = 480;

double columnWidth(double contentWidth);
double heroHeight(double fullHeight, double topInset);
double heroDrop(double fullHeight, double topInset);
double ease(double t);
double progress(double smooth);
double slide(double smooth);
double lift(double smooth);
QPointF columnOffset(double contentWidth, double fullHeight, double topInset, double raw, double smooth);
QPointF heroOffset(double contentWidth, double sideInset, double fullHeight, double topInset, double smooth);
// Where the column's top-left lies in the scrolled content: centred in the content area at rest
// (it stands at the top centre of the content-wide spacer), moved by `columnOffset`.
QPointF columnPosition(double contentWidth, double sideInset, double fullHeight, double topInset, double raw, double smooth);
// "at" when the pointer lies on the hero (edges included), "outside" otherwise or when absent.
bool pointerOnHero(const QPointF &local, double contentWidth, double fullHeight, double topInset);

} // namespace FocusSplit

// The smoothed copy of the scroll offset that all movement of the split follows: an exponential
// filter stepped once a frame, only while it is catching up.
class FocusSplitDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double rawOffset READ rawOffset NOTIFY rawOffsetChanged)
    Q_PROPERTY(double smoothOffset READ smoothOffset NOTIFY smoothOffsetChanged)
    // True while the frame callback should run.
    Q_PROPERTY(bool isSmoothing READ isSmoothing NOTIFY isSmoothingChanged)

public:
    // Milliseconds of a clock that never goes back; tests pass their own.
    using MonotonicClock = std::function<qint64()>;

    explicit FocusSplitDriver(QObject *parent = nullptr);
    explicit FocusSplitDriver(MonotonicClock clock, QObject *parent = nullptr);

    double rawOffset() const { return m_raw; }
    double smoothOffset() const { return m_smooth; }
    bool isSmoothing() const { return m_smoothing; }

    Q_INVOKABLE void update(double offset, bool reduceMotion);
    // One filter step; the frame callback calls it.
    Q_INVOKABLE void tick();

    // The geometry for the views, from the page's layout and the offsets. The views pass
    // `rawOffset` and `smoothOffset` themselves, so their bindings follow every filter step.
    Q_INVOKABLE double columnWidth(double contentWidth) const { return FocusSplit::columnWidth(contentWidth); }
    Q_INVOKABLE double heroHeight(double fullHeight, double topInset) const
    {
        return FocusSplit::heroHeight(fullHeight, topInset);
    }
    Q_INVOKABLE QPointF columnPosition(double contentWidth, double sideInset, double fullHeight, double topInset, double raw,
                                       double smooth) const
    {
        return FocusSplit::columnPosition(contentWidth, sideInset, fullHeight, topInset, raw, smooth);
    }
    Q_INVOKABLE QPointF heroOffset(double contentWidth, double sideInset, double fullHeight, double topInset, double smooth) const
    {
        return FocusSplit::heroOffset(contentWidth, sideInset, fullHeight, topInset, smooth);
    }
    Q_INVOKABLE bool pointerOnHero(QPointF local, double contentWidth, double fullHeight, double topInset) const
    {
        return FocusSplit::pointerOnHero(local, contentWidth, fullHeight, topInset);
    }

signals:
    void rawOffsetChanged();
    void smoothOffsetChanged();
    void isSmoothingChanged();

private:
    void setSmooth(double value);
    void setSmoothing(bool on);

    MonotonicClock m_clock;
    double m_raw = 0;
    double m_smooth = 0;
    bool m_smoothing = false;
    qint64 m_lastTick = 0;
};
