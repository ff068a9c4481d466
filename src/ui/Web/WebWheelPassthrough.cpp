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
        QWheelEvent moved(mapToItem(p, event->position()), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                          event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source(),
                          event->pointingDevice());
        // The page works out each notch's speed from the time since the last one: a notch
        // without its time counts as no time passed, and moves nothing after the first.
        moved.setTimestamp(event->timestamp());
        QCoreApplication::sendEvent(p, &moved);
        event->accept();
        return;
    }
    event->ignore();
}
