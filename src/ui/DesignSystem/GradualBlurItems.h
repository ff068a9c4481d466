#pragma once

#include <QPointer>
#include <QQuickItem>
#include "StillPicture.h"

// The band at the bottom of a scrolling page: how much content lies below the visible part, the
// band's opacity, and the part of the content under the band that the blur reads. Worked out here
// as the view scrolls and published only when a value changes.
class GradualBlurBand : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    Q_PROPERTY(double room READ room NOTIFY roomChanged)
    Q_PROPERTY(double reveal READ reveal NOTIFY roomChanged)
    // The view's content item, and the band's frame in its coordinates: the blur reads only that.
    Q_PROPERTY(QQuickItem *contentItem READ contentItem NOTIFY flickableChanged)
    Q_PROPERTY(QRectF sourceRect READ sourceRect NOTIFY sourceRectChanged)

public:
    explicit GradualBlurBand(QQuickItem *parent = nullptr);

    QQuickItem *flickable() const { return m_flickable; }
    void setFlickable(QQuickItem *f);
    double room() const { return m_room; }
    double reveal() const;
    QQuickItem *contentItem() const { return m_content; }
    QRectF sourceRect() const { return m_sourceRect; }

public slots:
    void refresh();

signals:
    void flickableChanged();
    void roomChanged();
    void sourceRectChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void watch();

    QPointer<QQuickItem> m_flickable;
    QPointer<QQuickItem> m_content;
    QList<QMetaObject::Connection> m_watches;
    double m_room = 0;
    QRectF m_sourceRect;
};

// The blur's mask: one row per blur amount, clear at the band's top and full at its bottom,
// painted once and stretched over the band by the blur shader.
class GradualBlurMask : public StillPicture
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit GradualBlurMask(QQuickItem *parent = nullptr);

protected:
    void paintPicture(QPainter *painter) override;
};

// The band's dark tint, deepening towards its bottom, with square top corners and the cards'
// continuous corners at the bottom; painted once per size, its edges smooth.
class GradualBlurTint : public StillPicture
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
public:
    explicit GradualBlurTint(QQuickItem *parent = nullptr);
    double cornerRadius() const { return m_radius; }
    void setCornerRadius(double r);

signals:
    void cornerRadiusChanged();

protected:
    void paintPicture(QPainter *painter) override;

private:
    double m_radius = 24;
};
