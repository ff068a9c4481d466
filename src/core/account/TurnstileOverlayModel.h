#pragma once

#include "TurnstileGate.h"

#include <QObject>
#include <QPointer>
#include <QString>

// What the human-check card over the sign-in screen shows: nothing at all while the check is
// off; otherwise a card that is transparent and lets clicks through until the provider needs
// the student.
class TurnstileOverlayModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY changed)
    Q_PROPERTY(bool isShown READ isShown NOTIFY changed)
    Q_PROPERTY(double opacity READ opacity NOTIFY changed)
    Q_PROPERTY(bool acceptsClicks READ acceptsClicks NOTIFY changed)
    Q_PROPERTY(QString caption READ caption CONSTANT)
    Q_PROPERTY(int fadeMilliseconds READ fadeMilliseconds CONSTANT)
    Q_PROPERTY(int widgetWidth READ widgetWidth CONSTANT)
    Q_PROPERTY(int widgetHeight READ widgetHeight CONSTANT)
    Q_PROPERTY(int spacing READ spacing CONSTANT)
    Q_PROPERTY(int padding READ padding CONSTANT)
    Q_PROPERTY(int cornerRadius READ cornerRadius CONSTANT)
    Q_PROPERTY(int bottomMargin READ bottomMargin CONSTANT)

public:
    explicit TurnstileOverlayModel(TurnstileGate *gate, QObject *parent = nullptr);

    bool isEnabled() const { return m_gate && m_gate->isEnabled(); }
    bool isShown() const { return isEnabled() && m_gate->needsInteraction(); }
    double opacity() const { return isShown() ? 1.0 : 0.0; }
    bool acceptsClicks() const { return isShown(); }
    QString caption() const { return QStringLiteral("Quick check that you're a person"); }
    int fadeMilliseconds() const { return 200; }
    int widgetWidth() const { return 300; }
    int widgetHeight() const { return 70; }
    int spacing() const { return 8; }
    int padding() const { return 14; }
    int cornerRadius() const { return 18; }
    int bottomMargin() const { return 28; }

signals:
    void changed();

private:
    QPointer<TurnstileGate> m_gate;
};
