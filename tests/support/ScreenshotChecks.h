#pragma once

#include <QColor>
#include <QEventLoop>
#include <QImage>
#include <QRect>
#include <QTimer>
#include <cstdlib>

// Pixels of `area` that differ clearly from `background`, sampling every `step`th row and
// column. Screenshot tests use it to fail when their subject draws nothing.
inline int inkedPixels(const QImage &shot, const QRect &area, QColor background, int step = 2, int threshold = 40)
{
    int count = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); y += step) {
        for (int x = r.left(); x <= r.right(); x += step) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue()) > threshold)
                ++count;
        }
    }
    return count;
}

// Runs the event loop for `ms`, so animations and loaders settle before a shot.
inline void settleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
