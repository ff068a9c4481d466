#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QQuickWindow>

class QmlEngineHost;
#include <QQuickItem>
class QPropertyAnimation;
class VideoCheckManager;

// The video check's window: frameless, over everything, the size of the screen, faded in and out.
// Made for each presentation with a fresh panel inside, and destroyed once it has faded out.
class VideoCheckWindow : public QObject
{
    Q_OBJECT
public:
    VideoCheckWindow(QmlEngineHost *engines, VideoCheckManager *manager, QObject *parent = nullptr);
    ~VideoCheckWindow() override;

    QQuickWindow *window() const { return m_window; }
    QQuickItem *panel() const { return m_panel; }

private:
    void show(const QRect &frame);
    void hide();
    void destroyIfHidden();

    QmlEngineHost *m_engines;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_panel;
    QPropertyAnimation *m_fade = nullptr;
};
