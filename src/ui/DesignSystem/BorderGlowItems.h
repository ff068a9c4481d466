#pragma once

#include "design/BorderGlow.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>

// The pointer state of one glowing button.
class BorderGlowTracker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY changed)
    Q_PROPERTY(double edgeProximity READ edgeProximity NOTIFY changed)
    Q_PROPERTY(double cursorAngle READ cursorAngle NOTIFY changed)
    Q_PROPERTY(bool isHovering READ isHovering WRITE setIsHovering NOTIFY changed)
    Q_PROPERTY(double innerFade READ innerFade NOTIFY changed)
    Q_PROPERTY(double outerFade READ outerFade NOTIFY changed)
    Q_PROPERTY(double cornerRadius READ cornerRadius NOTIFY changed)

public:
    using QObject::QObject;
    double width() const { return m_state.size.width(); }
    double height() const { return m_state.size.height(); }
    void setWidth(double w);
    void setHeight(double h);
    double edgeProximity() const { return m_state.edgeProximity; }
    double cursorAngle() const { return m_state.cursorAngle; }
    bool isHovering() const { return m_state.isHovering; }
    void setIsHovering(bool on);
    double innerFade() const { return BorderGlow::innerFade(m_state.edgeProximity); }
    double outerFade() const { return BorderGlow::outerFade(m_state.edgeProximity); }
    double cornerRadius() const { return BorderGlow::cornerRadius(m_state.size); }
    const BorderGlow::PointerState &state() const { return m_state; }

    Q_INVOKABLE void updatePointer(double x, double y);

signals:
    void changed();

private:
    BorderGlow::PointerState m_state;
};

// One of the two painted layers of the glow: behind the label (shadows, fill, wash, edge mesh)
// or in front of it (hairline, lit border, halo). It covers the button and `glowRadius` round it.
class BorderGlowLayer : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(BorderGlowTracker *tracker READ tracker WRITE setTracker NOTIFY trackerChanged)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY accentChanged)
    Q_PROPERTY(bool isProminent READ isProminent WRITE setIsProminent NOTIFY accentChanged)
    Q_PROPERTY(bool front READ front WRITE setFront NOTIFY accentChanged)
    Q_PROPERTY(double hoverOpacity READ hoverOpacity WRITE setHoverOpacity NOTIFY hoverOpacityChanged)
    Q_PROPERTY(double margin READ margin CONSTANT)

public:
    explicit BorderGlowLayer(QQuickItem *parent = nullptr);

    BorderGlowTracker *tracker() const { return m_tracker; }
    void setTracker(BorderGlowTracker *t);
    QColor accent() const { return m_accent; }
    void setAccent(const QColor &c);
    bool isProminent() const { return m_isProminent; }
    void setIsProminent(bool on);
    bool front() const { return m_front; }
    void setFront(bool on);
    double hoverOpacity() const { return m_hoverOpacity; }
    void setHoverOpacity(double v);
    double margin() const { return BorderGlow::glowRadius; }

    void paint(QPainter *painter) override;

    // Exposed for tests: the mesh of a w x h frame, and the halo of a button of that size.
    static QImage meshImage(QSizeF size, const QList<QColor> &colors);
    static QImage haloImage(QSizeF size, double radius, const QColor &glow);

signals:
    void trackerChanged();
    void accentChanged();
    void hoverOpacityChanged();

private:
    void paintBack(QPainter *p, const QRectF &button, double radius);
    void paintFront(QPainter *p, const QRectF &button, double radius);
    const QImage &cachedMesh(QSizeF size);
    const QImage &cachedHalo(QSizeF size, double radius);
    const QImage &cachedShadow(QSizeF size, double radius);

    QPointer<BorderGlowTracker> m_tracker;
    QColor m_accent = QColor(139, 92, 246);
    bool m_isProminent = false;
    bool m_front = false;
    double m_hoverOpacity = 0;
    QString m_meshKey, m_haloKey, m_shadowKey;
    QImage m_mesh, m_halo, m_shadow;
};
