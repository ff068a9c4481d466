/*
 * Gives the video check manager a window it can show and hide. The constructor hands the manager a
 * set of callbacks; show() makes or reuses the window, loads a new QML panel into it and fades it
 * in, and hide() fades it out. The end of a fade-out hides the window and queues
 * destroyIfHidden(), which frees the panel, the window and the hold on the QML engine. The fade
 * animation is a child of the window, so m_fade is usable only while m_window exists.
 */
#include "VideoCheckWindow.h"

#include "DesktopCompositing.h"
#include "PanelWindow.h"
#include "QmlEngineHost.h"
#include "guards/SessionGuards.h"
#include "shield/VideoCheckManager.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcApp, "sarvel.app")
} // namespace

VideoCheckWindow::VideoCheckWindow(QmlEngineHost *engines, VideoCheckManager *manager, QObject *parent)
    : QObject(parent), m_engines(engines)
{
    VideoCheckManager::Host host;
    host.isPanelVisible = [this] { return m_window && m_window->isVisible(); };
    host.screenFrames = [] {
        QList<QRect> frames;
        if (QScreen *main = QGuiApplication::primaryScreen())
            frames.append(main->geometry());
        // The primary screen is already first in the list, so it is skipped here and no frame
        // appears twice.
        for (QScreen *s : QGuiApplication::screens()) {
            if (s != QGuiApplication::primaryScreen())
                frames.append(s->geometry());
        }
        return frames;
    };
    host.showPanel = [this](const QRect &frame) { show(frame); };
    host.hidePanel = [this] { hide(); };
    host.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    manager->setHost(host);
}

VideoCheckWindow::~VideoCheckWindow()
{
    delete m_panel;
    delete m_window;
    m_engines->release(this);
}

void VideoCheckWindow::show(const QRect &frame)
{
    if (!m_window) {
        m_window = new QQuickWindow();
        // A tool window stays out of the task bar and window cycling; it still takes typing.
        m_window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_window->setColor(Qt::transparent);
        m_window->setTitle(QStringLiteral("Sarvel"));
        markAsPanel(m_window);
        m_fade = new QPropertyAnimation(m_window, "opacity", m_window);
        // QPropertyAnimation does not emit finished when stop() cuts it short, so only a fade that
        // ran to its end gets here. The opacity then tells a fade-out (0.0) from a fade-in (1.0).
        connect(m_fade, &QPropertyAnimation::finished, this, [this] {
            if (m_window->opacity() <= 0.0) {
                m_window->hide();
                // Deleting the window deletes the animation that is still emitting this signal, so
                // the teardown waits for the event loop.
                QTimer::singleShot(0, this, &VideoCheckWindow::destroyIfHidden);
            }
        });
        connect(m_window, &QWindow::widthChanged, this, [this] {
            if (m_panel)
                m_panel->setWidth(m_window->width());
        });
        connect(m_window, &QWindow::heightChanged, this, [this] {
            if (m_panel)
                m_panel->setHeight(m_window->height());
        });
    }
    m_window->setGeometry(frame);
    // The desktop beneath is blurred where the compositor offers it; elsewhere the veil dims it.
    DesktopCompositing::setBlurBehind(m_window, true);

    // A fresh panel each time, so nothing of the last dialogue lingers in it.
    delete m_panel;
    QQmlComponent component(m_engines->acquire(this), QUrl(QStringLiteral("qrc:/Sarvel/Shield/VideoCheckPanel.qml")));
    m_panel = qobject_cast<QQuickItem *>(component.create());
    if (!m_panel) {
        qCWarning(lcApp, "VideoCheckWindow: the panel could not be built: %s", qPrintable(component.errorString()));
        return;
    }
    m_panel->setParentItem(m_window->contentItem());
    m_panel->setSize(frame.size());

    // A fade-out may still be running when the next check is shown; left alone it would end by
    // hiding the window again.
    m_fade->stop();
    m_window->setOpacity(0.0);
    m_window->show();
    m_window->raise();
    // It takes the keyboard, unless the pause prompt or the commitment gate holds it.
    const SessionGuards *guards = SessionGuards::ifInstalled();
    if (!guards || !guards->standsOver(SessionGuards::Layer::CheckIn))
        m_window->requestActivate();
    QMetaObject::invokeMethod(m_panel, "focusField");
    m_fade->setDuration(200);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->start();
}

void VideoCheckWindow::hide()
{
    if (!m_window || !m_window->isVisible())
        return;
    m_fade->stop();
    m_fade->setDuration(180);
    // Starting from the current opacity avoids a jump: a fade-in stopped at 0.4 goes from 0.4 down
    // to 0.0.
    m_fade->setStartValue(m_window->opacity());
    m_fade->setEndValue(0.0);
    m_fade->start();
}

void VideoCheckWindow::destroyIfHidden()
{
    // show() may have run between the queueing of this call and now; a visible window is in use
    // again and stays.
    if (!m_window || m_window->isVisible())
        return;
    // The panel came from the engine: it goes first, then the window, then the engine.
    delete m_panel;
    delete m_window;
    // The animation died with its parent window, so the plain pointer must be cleared by hand; the
    // QPointer members clear themselves.
    m_fade = nullptr;
    m_engines->release(this);
}
