#pragma once

#include "admin/AdminTone.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The console's one fixed dark palette, and the colour of each tone its view models hand the
// views for a text, a dot or a figure. It is C++ because the tone rule reads the module's own
// enum: a QML singleton of the module would have to import the module, and in Qt 6.4 two
// singletons that import their module wait on each other ("Cyclic dependency detected").
class AdminTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor bg READ bg CONSTANT)
    Q_PROPERTY(QColor sidebar READ sidebar CONSTANT)
    Q_PROPERTY(QColor panel READ panel CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor teal READ teal CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor line READ line CONSTANT)
    Q_PROPERTY(QColor faint READ faint CONSTANT)
    Q_PROPERTY(QColor muted READ muted CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)

public:
    using QObject::QObject;

    static QColor bg() { return QColor::fromRgbF(0.05f, 0.055f, 0.065f); }
    static QColor sidebar() { return QColor::fromRgbF(0.06f, 0.065f, 0.078f); }
    static QColor panel() { return QColor::fromRgbF(0.085f, 0.09f, 0.11f); }
    static QColor amber() { return QColor::fromRgbF(0.95f, 0.71f, 0.27f); }
    static QColor teal() { return QColor::fromRgbF(0.24f, 0.84f, 0.77f); }
    static QColor red() { return QColor::fromRgbF(0.95f, 0.45f, 0.45f); }
    static QColor green() { return QColor::fromRgbF(0.42f, 0.85f, 0.52f); }
    static QColor line() { return white(0.12f); }
    static QColor faint() { return white(0.07f); }
    static QColor muted() { return white(0.58f); }
    static QColor text() { return white(0.90f); }

    // The colour of `tone`: Text is the body text, Soft white at 85 %, Dim white at 55 %,
    // AmberDim amber at 70 %.
    static QColor colorOf(AdminTone::Tone tone);
    // The same for a tone as the view models hand it (an int); the body text for any other value.
    Q_INVOKABLE QColor toneColor(int tone) const;

private:
    static QColor white(float opacity) { return QColor::fromRgbF(1, 1, 1, opacity); }
};
