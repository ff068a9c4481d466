#pragma once

#include <QQmlEngine>
#include <QQuickItem>

// Lies over a web component so that the wheel scrolls the page around it, never the component:
// the event goes to the nearest enclosing Flickable, or on to whatever lies beneath.
class WebWheelPassthrough : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit WebWheelPassthrough(QQuickItem *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
