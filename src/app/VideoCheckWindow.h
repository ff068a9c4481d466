#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QQmlEngine;
#include <QQuickItem>
class QQuickWindow;
class QPropertyAnimation;
class VideoCheckManager;

// The video check's window: frameless, over everything, the size of the screen, faded in and out.
// Made on the first presentation and kept; each presentation gets a fresh panel inside it.
class VideoCheckWindow : public QObject
{
    Q_OBJECT
public:
    VideoCheckWindow(QQmlEngine *engine, VideoCheckManager *manager, QObject *parent = nullptr);
    ~VideoCheckWindow() override;

    QQuickWindow *window() const { return m_window; }
    QQuickItem *panel() const { return m_panel; }

private:
    void show(const QRect &frame);
    void hide();

    QQmlEngine *m_engine;
    QQuickWindow *m_window = nullptr;
    QPointer<QQuickItem> m_panel;
    QPropertyAnimation *m_fade = nullptr;
};
