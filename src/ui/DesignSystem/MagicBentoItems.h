#pragma once

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>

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

// The glow band of one card: finds the nearest section above it, and is hidden when there is
// none, when its card sits inside another bento card, or when the pointer is too far. It only
// computes; a shader in MagicBentoCard draws the band from these values, so a pointer move
// repaints nothing on the CPU.
class MagicBentoGlow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(double strength READ strength NOTIFY strengthChanged)
    Q_PROPERTY(bool inSection READ inSection NOTIFY sectionChanged)
    // The gradient's centre in unit coordinates of the card.
    Q_PROPERTY(QPointF centre READ centre NOTIFY strengthChanged)
    Q_PROPERTY(QColor glowColor READ glowColor NOTIFY sectionChanged)
    Q_PROPERTY(double bandWidth READ bandWidth CONSTANT)
    Q_PROPERTY(double gradientRadius READ gradientRadius CONSTANT)

public:
    explicit MagicBentoGlow(QQuickItem *parent = nullptr);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double r);
    double strength() const { return m_strength; }
    bool inSection() const { return m_field != nullptr; }
    QPointF centre() const { return m_centre; }
    QColor glowColor() const;
    double bandWidth() const;
    double gradientRadius() const;

    Q_INVOKABLE void refresh();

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
