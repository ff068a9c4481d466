#include "WebWheelPassthrough.h"

#include <QCoreApplication>
#include <QWheelEvent>

WebWheelPassthrough::WebWheelPassthrough(QQuickItem *parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setAcceptTouchEvents(false);
}

void WebWheelPassthrough::wheelEvent(QWheelEvent *event)
{
    for (QQuickItem *p = parentItem(); p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable"))
            continue;
        QWheelEvent moved(mapToItem(p, event->position()), event->globalPosition(), event->pixelDelta(),
                          event->angleDelta(), event->buttons(), event->modifiers(), event->phase(),
                          event->inverted(), event->source(), event->pointingDevice());
        QCoreApplication::sendEvent(p, &moved);
        event->accept();
        return;
    }
    event->ignore();
}
