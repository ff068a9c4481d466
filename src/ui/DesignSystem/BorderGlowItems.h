#pragma once

#include "StillPicture.h"
#include "design/BorderGlow.h"

#include <QColor>
#include <QImage>
#include <QVector2D>
#include <QVector4D>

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
    // The strength of the mesh washed over the plate's edges.
    Q_PROPERTY(double fillFade READ fillFade NOTIFY changed)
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
    double fillFade() const { return innerFade() * BorderGlow::fillOpacity; }
    double cornerRadius() const { return BorderGlow::cornerRadius(m_state.size); }
    const BorderGlow::PointerState &state() const { return m_state; }

    Q_INVOKABLE void updatePointer(double x, double y);

signals:
    void changed();

private:
    BorderGlow::PointerState m_state;
};

// One still picture of the glow, painted only when its size, accent or prominence changes. The
// pointer never repaints it: the plate and hairline are drawn as they are, the edge light fades
// by item opacity, and the ring and halo are textures that a shader masks with the cone facing
// the pointer (borderglowcone.frag), so a pointer move changes only uniforms.
// Plate and Halo cover the button and `margin` round it; the other parts cover the button only.
class BorderGlowLayer : public StillPicture
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Part part READ part WRITE setPart NOTIFY partChanged)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY accentChanged)
    Q_PROPERTY(bool isProminent READ isProminent WRITE setIsProminent NOTIFY accentChanged)
    Q_PROPERTY(double margin READ margin CONSTANT)
    // The cone stops of this part (ring or halo) for the masking shader: six locations and six
    // opacities, in list order.
    Q_PROPERTY(QVector4D stopLocations READ stopLocations NOTIFY partChanged)
    Q_PROPERTY(QVector2D stopLocationsEnd READ stopLocationsEnd NOTIFY partChanged)
    Q_PROPERTY(QVector4D stopAlphas READ stopAlphas NOTIFY partChanged)
    Q_PROPERTY(QVector2D stopAlphasEnd READ stopAlphasEnd NOTIFY partChanged)

public:
    enum Part {
        Plate, // drop shadows, dark fill and accent wash, behind the label
        EdgeLight, // the plate with the colour mesh soft-lit into its edges
        Hairline, // the faint rim in front of the label
        Ring, // the colour mesh along the rim, before the cone mask
        Halo, // the blurred glow round the outline, before the cone mask
    };
    Q_ENUM(Part)

    explicit BorderGlowLayer(QQuickItem *parent = nullptr);

    Part part() const { return m_part; }
    void setPart(Part p);
    QColor accent() const { return m_accent; }
    void setAccent(const QColor &c);
    bool isProminent() const { return m_isProminent; }
    void setIsProminent(bool on);
    double margin() const { return BorderGlow::glowRadius; }
    QVector4D stopLocations() const;
    QVector2D stopLocationsEnd() const;
    QVector4D stopAlphas() const;
    QVector2D stopAlphasEnd() const;

    // Exposed for tests: the mesh of a w x h frame, and the halo of a button of that size.
    static QImage meshImage(QSizeF size, const QList<QColor> &colors);
    static QImage haloImage(QSizeF size, double radius, const QColor &glow);

signals:
    void partChanged();
    void accentChanged();

protected:
    void paintPicture(QPainter *painter) override;

private:
    BorderGlow::ConeStops stops() const;
    bool hasMargin() const { return m_part == Plate || m_part == Halo; }
    bool usesAccent() const { return m_part != Hairline; }
    void paintPlate(QPainter *p, const QRectF &button, double radius);
    void paintEdgeLight(QPainter *p, const QRectF &button, double radius);
    void paintHairline(QPainter *p, const QRectF &button, double radius);
    void paintRing(QPainter *p, const QRectF &button, double radius);
    void paintHalo(QPainter *p, const QRectF &button, double radius);
    QList<QColor> meshColors() const;

    Part m_part = Plate;
    QColor m_accent = QColor(139, 92, 246);
    bool m_isProminent = false;
};
