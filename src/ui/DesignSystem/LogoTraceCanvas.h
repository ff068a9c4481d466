#pragma once

#include "design/LogoTraceLoaderState.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <memory>

class QVariantAnimation;

// Draws the loader's padlock trace; LogoTraceLoader.qml drives its frames and inputs.
class LogoTraceCanvas : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
    Q_PROPERTY(double loopDurationSeconds MEMBER m_loopSeconds NOTIFY loopDurationSecondsChanged)
    Q_PROPERTY(double fillFadeSeconds READ fillFadeSeconds WRITE setFillFadeSeconds NOTIFY fillFadeSecondsChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(bool segmentRunning READ segmentRunning NOTIFY stateChanged)
    Q_PROPERTY(double closeProgress READ closeProgress NOTIFY stateChanged)
    Q_PROPERTY(double fillOpacity READ fillOpacity NOTIFY stateChanged)

public:
    // The loader's phase as QML reads it.
    enum class Phase { Loop, ClosingOutline, FadingFill, Done };
    Q_ENUM(Phase)

    explicit LogoTraceCanvas(QQuickItem *parent = nullptr);
    ~LogoTraceCanvas() override;

    bool loading() const { return m_loading; }
    void setLoading(bool on);
    double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double w);
    double fillFadeSeconds() const { return m_fillFadeSeconds; }
    void setFillFadeSeconds(double s);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);
    QColor color() const { return m_color; }
    void setColor(const QColor &c);

    Phase phase() const;
    bool segmentRunning() const { return m_state.showsSegment(m_reduceMotion); }
    double closeProgress() const { return m_state.closeProgress(); }
    double fillOpacity() const { return m_state.fillOpacity(); }

    // Called every display frame while the segment runs.
    Q_INVOKABLE void tick();

    void paint(QPainter *painter) override;

signals:
    void loadingChanged();
    void strokeWidthChanged();
    void loopDurationSecondsChanged();
    void fillFadeSecondsChanged();
    void reduceMotionChanged();
    void colorChanged();
    void stateChanged();
    void done();

protected:
    void componentComplete() override;

private:
    LogoTraceLoaderState m_state;
    bool m_loading = true;
    bool m_appeared = false;
    bool m_reduceMotion = false;
    double m_strokeWidth = 9;
    double m_loopSeconds = 1.4;
    double m_fillFadeSeconds = 0.35;
    double m_segmentStart = 0;
    QColor m_color = Qt::white;
    QVariantAnimation *m_closeAnimation = nullptr;
    QVariantAnimation *m_fillAnimation = nullptr;
};
