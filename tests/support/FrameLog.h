#pragma once

// Only the view tests include this (it needs Qt Quick).

#include <QByteArray>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <functional>
#include <vector>

// How much of `item` reaches the screen: its opacity times every ancestor's; 0 when it or an
// ancestor is hidden, or when there is no item.
inline double shownOpacity(const QQuickItem *item)
{
    if (!item)
        return 0;
    double opacity = 1;
    for (const QQuickItem *i = item; i; i = i->parentItem()) {
        if (!i->isVisible())
            return 0;
        opacity *= i->opacity();
    }
    return opacity;
}

// How much of a web-drawn picker's choices a frame draws, as a share of the picker itself: its
// stand-in and its page lie one over the other, so together they cover what either leaves
// through (1 - the product of what each lets through); a crossfade at half draws three quarters.
inline double pickerChoicesDrawn(const QQuickItem *picker)
{
    const double whole = shownOpacity(picker);
    if (whole <= 0)
        return 0;
    double through = 1;
    for (QQuickItem *i : picker->findChildren<QQuickItem *>()) {
        if (i->objectName() == QLatin1String("pickerStandIn") || QByteArray(i->metaObject()->className()).contains("WebEngineView"))
            through *= 1 - std::min(1.0, shownOpacity(i) / whole);
    }
    return 1 - through;
}

// How far a web-drawn picker's page has faded in (0 while there is none).
inline double pickerPageShown(const QQuickItem *picker)
{
    double shown = 0;
    for (QQuickItem *i : picker->findChildren<QQuickItem *>())
        if (QByteArray(i->metaObject()->className()).contains("WebEngineView"))
            shown = std::max(shown, i->opacity());
    return shown;
}

// Reads `read` just before each frame of `window` is made (on the GUI thread, once the animations
// have moved): a test sees what every frame the student sees holds, not only the frames it grabs.
template <typename State> class FrameLog
{
public:
    FrameLog(QQuickWindow *window, std::function<State()> read)
        : m_connection(QObject::connect(window, &QQuickWindow::afterAnimating, window,
                                        [this, read = std::move(read)] { frames.push_back(read()); }))
    {}
    ~FrameLog() { QObject::disconnect(m_connection); }
    FrameLog(const FrameLog &) = delete;
    FrameLog &operator=(const FrameLog &) = delete;

    std::vector<State> frames;

private:
    QMetaObject::Connection m_connection;
};
