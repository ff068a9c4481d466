#pragma once

#include <QColor>
#include <QQuickPaintedItem>

#include <cmath>

// The padlock's shackle: its open outline (up the left edge of the frame, a half circle as wide
// as the frame over the top, down the right edge) stroked `lineWidth` wide with round caps and
// mitred joins, in a gradient from `topColor` at the frame's top to `bottomColor` at its foot.
// The frame is the item less `overhang` on every side: the stroke's outer half and its caps lie
// there.
class ShackleShape : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double lineWidth MEMBER m_lineWidth NOTIFY changed)
    Q_PROPERTY(QColor topColor MEMBER m_top NOTIFY changed)
    Q_PROPERTY(QColor bottomColor MEMBER m_bottom NOTIFY changed)
    Q_PROPERTY(double overhang READ overhang NOTIFY changed)

public:
    explicit ShackleShape(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    // Half the stroke and a point for the edge's blend, in whole points: the item stands on whole
    // pixels round its frame, so its picture is drawn unblurred.
    double overhang() const { return std::ceil(m_lineWidth / 2) + 1; }
    // The frame the shackle is drawn in, in the item's coordinates.
    QRectF frame() const;

signals:
    void changed();

private:
    double m_lineWidth = 13;
    QColor m_top = Qt::white;
    QColor m_bottom = Qt::white;
};
