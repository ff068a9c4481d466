#pragma once

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>

// The pointer over one bento section, shared with every card glow inside it.
class MagicBentoField : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QPointF pointer READ pointer NOTIFY pointerChanged)
    Q_PROPERTY(bool isInside READ isInside NOTIFY isInsideChanged)
public:
    using QObject::QObject;
    QPointF pointer() const { return m_pointer; }
    bool isInside() const { return m_isInside; }
    // A hover event at `p` in the section's coordinates.
    Q_INVOKABLE void hover(double x, double y);
    Q_INVOKABLE void leave();
signals:
    void pointerChanged();
    void isInsideChanged();
private:
    QPointF m_pointer;
    bool m_isInside = false;
};

// The glow band of one card: finds the nearest section above it, and draws nothing when there
// is none or when its card sits inside another bento card.
class MagicBentoGlow : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(double strength READ strength NOTIFY strengthChanged)
    Q_PROPERTY(bool inSection READ inSection NOTIFY sectionChanged)

public:
    explicit MagicBentoGlow(QQuickItem *parent = nullptr);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double r);
    double strength() const { return m_strength; }
    bool inSection() const { return m_field != nullptr; }

    Q_INVOKABLE void refresh();
    void paint(QPainter *painter) override;

signals:
    void cornerRadiusChanged();
    void strengthChanged();
    void sectionChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void findSection();

    QPointer<MagicBentoField> m_field;
    QPointer<QQuickItem> m_section;
    // The items between the card and its section: moving any of them (a scroll) moves the card
    // under a still pointer.
    QList<QMetaObject::Connection> m_moves;
    double m_cornerRadius = 16;
    double m_strength = 0;
    QPointF m_centre{0.5, 0.5};
};
