#pragma once

#include <QQuickItem>

// Lays its visible children out left to right at their implicit sizes, starting a new row when
// the next one would pass its width, below `topPadding` and above `bottomPadding`. Its implicit
// width is one row of every child; its implicit height follows its width.
class WrapLayout : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal rowSpacing READ rowSpacing WRITE setRowSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal topPadding READ topPadding WRITE setTopPadding NOTIFY spacingChanged)
    Q_PROPERTY(qreal bottomPadding READ bottomPadding WRITE setBottomPadding NOTIFY spacingChanged)

public:
    explicit WrapLayout(QQuickItem *parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal s);
    qreal rowSpacing() const { return m_rowSpacing; }
    void setRowSpacing(qreal s);
    qreal topPadding() const { return m_topPadding; }
    void setTopPadding(qreal p);
    qreal bottomPadding() const { return m_bottomPadding; }
    void setBottomPadding(qreal p);

signals:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    QList<QQuickItem *> laidOut() const;

    qreal m_spacing = 8;
    qreal m_rowSpacing = 8;
    qreal m_topPadding = 0;
    qreal m_bottomPadding = 0;
};
