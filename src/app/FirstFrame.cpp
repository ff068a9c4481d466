#include "FirstFrame.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <atomic>
#include <memory>

void showContentAfterFirstFrame(QQuickWindow *window)
{
    QQuickItem *content = window->contentItem();
    content->setOpacity(0);
    // Swapped on the render thread; the content is shown on the GUI thread, unless it went first.
    auto swapped = std::make_shared<std::atomic_bool>(false);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, content,
        [content, swapped] {
            if (!swapped->exchange(true))
                QMetaObject::invokeMethod(
                    content, [content] { content->setOpacity(1); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}
