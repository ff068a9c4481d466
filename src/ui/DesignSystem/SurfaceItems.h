#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QVariantList>

// The card shape: a rectangle with continuous-curvature corners of `radius` (ContinuousCorner),
// filled with `color` (shading down to `bottomColor` when that is set) and, when `borderWidth` is
// set, stroked with `borderColor` centred on its outline, or just inside it with `borderInside`.
// Drawn as scene-graph triangles with soft edges, so it costs what a Rectangle costs.
class CardShape : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QColor bottomColor READ bottomColor WRITE setBottomColor NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY changed)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY changed)
    Q_PROPERTY(bool borderInside READ borderInside WRITE setBorderInside NOTIFY changed)
public:
    explicit CardShape(QQuickItem *parent = nullptr);
    double radius() const { return m_radius; }
    void setRadius(double r);
    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    QColor bottomColor() const { return m_bottomColor; }
    void setBottomColor(const QColor &c);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &c);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double w);
    bool borderInside() const { return m_borderInside; }
    void setBorderInside(bool inside);
signals:
    void changed();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void changedLook();
    bool fills() const { return m_color.alpha() > 0 || (m_bottomColor.isValid() && m_bottomColor.alpha() > 0); }
    // The fill's colour at `y`: `color`, or shading to `bottomColor` from top to bottom.
    QColor fillAt(double y) const;
    double m_radius = 0;
    QColor m_color = Qt::transparent;
    QColor m_bottomColor; // none: one colour
    QColor m_borderColor = Qt::transparent;
    double m_borderWidth = 0;
    bool m_borderInside = false;
};

// The outline of a card shape drawn from its start up to `progress` of its length.
class TracedOutline : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY changed)
    Q_PROPERTY(double cornerRadius MEMBER m_radius WRITE setCornerRadius NOTIFY changed)
    Q_PROPERTY(double lineWidth MEMBER m_lineWidth NOTIFY changed)
public:
    explicit TracedOutline(QQuickItem *parent = nullptr);
    double progress() const { return m_progress; }
    void setProgress(double p);
    void setColor(const QColor &c);
    void setCornerRadius(double r);
    void paint(QPainter *painter) override;
signals:
    void changed();

private:
    double m_progress = 0;
    QColor m_color = Qt::white;
    double m_radius = 16;
    double m_lineWidth = 1.5;
};

// The light rim of a glass surface: a 1 pt inside stroke with a diagonal gradient, strongest at
// the top-left and bottom-right corners.
class GlassRimLight : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double cornerRadius MEMBER m_radius WRITE setCornerRadius NOTIFY changed)
public:
    explicit GlassRimLight(QQuickItem *parent = nullptr);
    void setCornerRadius(double r);
    void paint(QPainter *painter) override;
signals:
    void changed();

private:
    double m_radius = 16;
};

// Blurred drop shadows of a rounded rectangle, drawn once per size. `layers` holds maps of
// {opacity, blur, y}; the item spills `margin` beyond the shape on every side.
class SoftShadow : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double cornerRadius MEMBER m_radius WRITE setCornerRadius NOTIFY changed)
    Q_PROPERTY(QVariantList layers MEMBER m_layers WRITE setLayers NOTIFY changed)
    Q_PROPERTY(double margin MEMBER m_margin NOTIFY changed)
public:
    explicit SoftShadow(QQuickItem *parent = nullptr);
    void setCornerRadius(double r);
    void setLayers(const QVariantList &l);
    void paint(QPainter *painter) override;
signals:
    void changed();

private:
    double m_radius = 16;
    double m_margin = 24;
    QVariantList m_layers;
    QString m_key;
    QImage m_image;
};

// The pearly knob of the glass switch, with its shadow; the item spills 16 pt round the knob.
class GlassKnob : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double margin READ margin CONSTANT)
public:
    explicit GlassKnob(QQuickItem *parent = nullptr);
    double margin() const { return 16; }
    void paint(QPainter *painter) override;
};

// The menu-bar padlock as the tray draws it, for views that show it (the gallery).
class MenuBarLogo : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool open MEMBER m_open NOTIFY changed)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY changed)
public:
    explicit MenuBarLogo(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
signals:
    void changed();

private:
    bool m_open = false;
    QColor m_color = Qt::white;
};
