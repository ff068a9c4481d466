#pragma once

#include "guards/CheckInGeometry.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QWindow>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QTimer>

// The check-in card's outline: flares at the top edge, rounded corners at the bottom. With
// `shapesWindow` the window it stands in takes the card's outline as its shape, so a desktop that
// cannot blend a see-through window (an X11 window manager without a compositor, which draws
// clear pixels black) shows itself round the card as one that can.
class NotchShape : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double topCornerRadius MEMBER m_top WRITE setTopCornerRadius NOTIFY changed)
    Q_PROPERTY(double bottomCornerRadius MEMBER m_bottom WRITE setBottomCornerRadius NOTIFY changed)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY changed)
    Q_PROPERTY(bool shapesWindow READ shapesWindow WRITE setShapesWindow NOTIFY shapesWindowChanged)

public:
    explicit NotchShape(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
    void setTopCornerRadius(double r);
    void setBottomCornerRadius(double r);
    bool shapesWindow() const { return m_shapesWindow; }
    void setShapesWindow(bool on);

    // The outline in a rectangle of `size`, as the card draws it.
    static QPainterPath outline(QSizeF size, double topRadius, double bottomRadius);

signals:
    void changed();
    void shapesWindowChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void shapeWindow();

    double m_top = 6;
    double m_bottom = 10;
    QColor m_color = Qt::black;
    bool m_shapesWindow = false;
    QPointer<QWindow> m_shaped;
};

// The card's shadow: its outline filled with `color`, blurred by `radius` and moved `offsetY`
// down, drawn past the item's bounds as far as the blur reaches. The blur is worked out at a
// quarter of the size (it hides the lost detail), again only when the outline changes.
class NotchShadow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double topCornerRadius MEMBER m_top NOTIFY changed)
    Q_PROPERTY(double bottomCornerRadius MEMBER m_bottom NOTIFY changed)
    Q_PROPERTY(double radius MEMBER m_radius NOTIFY changed)
    Q_PROPERTY(double offsetY MEMBER m_offsetY NOTIFY changed)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY changed)
    // The opacity of the open card's shadow.
    Q_PROPERTY(double fullOpacity READ fullOpacity CONSTANT)

public:
    static constexpr double scale = 0.25;

    explicit NotchShadow(QQuickItem *parent = nullptr);
    static double fullOpacity() { return CheckInGeometry::kShadowOpacity; }

    // Where the shadow is drawn, in the item's coordinates, and its picture.
    QRectF shadowRect() const;
    QImage picture();
    int pictureBuilds() const { return m_builds; }

signals:
    void changed();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void invalidate();

    double m_top = 6;
    double m_bottom = 10;
    double m_radius = CheckInGeometry::kShadowRadius;
    double m_offsetY = CheckInGeometry::kShadowOffsetY;
    QColor m_color = Qt::black;
    QImage m_picture;
    bool m_stale = true;
    bool m_textureStale = true;
    int m_builds = 0;
};

// The glow along the top edge of the screen. Its seven blurred ellipses are drawn and blurred
// once (at a quarter of the size: the blur hides the lost detail) and then only moved, at most
// 30 times a second while running; with Reduce Motion they are drawn once and stand still.
class AuroraGlow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)

public:
    static constexpr double scale = 0.25;
    static constexpr int frameIntervalMs = 33;

    explicit AuroraGlow(QQuickItem *parent = nullptr);

    bool running() const { return m_running; }
    void setRunning(bool on);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

    // Draws the frame for time t (seconds since the reference date) and pointer fraction m.
    void renderFrame(double t, double pointer);
    // The frame clock's step: the time now and the pointer's place on the main screen.
    void tick();
    bool isAnimating() const { return m_timer.isActive(); }
    QImage frame() const { return m_frame; }
    int spriteBuilds() const { return m_spriteBuilds; }

signals:
    void runningChanged();
    void reduceMotionChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void ensureSprites();
    void refresh();

    bool m_running = false;
    bool m_reduceMotion = false;
    QTimer m_timer;
    QList<QImage> m_sprites;
    QSize m_spriteFor;
    int m_pad = 0;
    int m_spriteBuilds = 0;
    QImage m_frame;
    bool m_frameChanged = false;
};
