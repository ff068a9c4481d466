#pragma once

#include <QGlyphRun>

#include "design/PathGeometry.h"

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>

class QVariantAnimation;
class QSequentialAnimationGroup;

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
} // namespace SignatureGlyphs

// A title written out by a pen stroke along its glyph outlines, then filled.
class SignatureText : public QQuickPaintedItem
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

public:
    explicit SignatureText(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &t);
    double size() const { return m_size; }
    void setSize(double s);
    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    double progress() const { return m_progress; }
    double fillOpacity() const { return m_fillOpacity; }

    void paint(QPainter *painter) override;

signals:
    void textChanged();
    void sizeChanged();
    void parametersChanged();
    void colorChanged();
    void progressChanged();

protected:
    void componentComplete() override;
    void updateAccessibleLabel();

private:
    void start();
    void setValues(double progress, double fill);
    void remeasure();

    QString m_text;
    double m_size = 30;
    double m_duration = 1.5;
    double m_delay = 0.15;
    QString m_playKey;
    bool m_waitsForIntro = false;
    bool m_reduceMotion = false;
    QColor m_color = Qt::white;
    double m_progress = 0;
    double m_fillOpacity = 0;
    bool m_complete = false;
    QSequentialAnimationGroup *m_stroke = nullptr;
    QSequentialAnimationGroup *m_fill = nullptr;
};
