#pragma once

#include <QObject>
#include <QPointF>
#include <QVariantList>

// The hidden title bar's layout: a strip across the top of the window with the close,
// minimise and zoom buttons centred in it at fixed distances from the left edge.
class WindowTitleBar : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double height READ height CONSTANT)
    Q_PROPERTY(QVariantList buttonCentres READ buttonCentres CONSTANT)

public:
    using QObject::QObject;

    // The instance the application set; asserts when unset.
    static WindowTitleBar *shared();
    static void setShared(WindowTitleBar *instance);

    static constexpr double barHeight = 44.0;

    double height() const { return barHeight; }
    QVariantList buttonCentres() const { return {26.0, 46.0, 66.0}; }

    // Top-left corner of button `index` (0 close, 1 minimise, 2 zoom) of the given size.
    Q_INVOKABLE static QPointF buttonOrigin(int index, double width, double height);
};
