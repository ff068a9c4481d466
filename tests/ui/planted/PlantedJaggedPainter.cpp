// Read by the check of smooth edges (SmoothEdgesTest), never built: an item that paints a circle
// with its painter's antialiasing off, and a helper handed a painter by a caller that never turns
// it on; the check must refuse both and pass their smooth twins.
#include <QPainter>
#include <QQuickPaintedItem>

class PlantedDisc : public QQuickPaintedItem
{
public:
    explicit PlantedDisc(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
};

PlantedDisc::PlantedDisc(QQuickItem *parent) : QQuickPaintedItem(parent)
{}

void PlantedDisc::paint(QPainter *painter)
{
    painter->setBrush(Qt::white);
    painter->drawEllipse(boundingRect());
}

class PlantedSmoothDisc : public QQuickPaintedItem
{
public:
    explicit PlantedSmoothDisc(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
};

PlantedSmoothDisc::PlantedSmoothDisc(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void PlantedSmoothDisc::paint(QPainter *painter)
{
    painter->setBrush(Qt::white);
    painter->drawEllipse(boundingRect());
}

static void plantedRing(QPainter &p, const QRectF &r)
{
    p.drawArc(r, 0, 360 * 16);
}

QImage plantedRings()
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter jagged(&image);
        plantedRing(jagged, QRectF(4, 4, 24, 24));
    }
    {
        QPainter smooth(&image);
        smooth.setRenderHint(QPainter::Antialiasing);
        smooth.drawPath(QPainterPath());
    }
    return image;
}
