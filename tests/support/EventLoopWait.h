#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Runs the event loop until `done` holds or `ms` pass. The loop runs freely (the web engine's
// events are never held back by a sleep); every 20 ms it stops so that `done` is asked outside
// it, as `done` may run an event loop of its own (a request it waits for).
inline bool waitUntil(const std::function<bool()> &done, int ms = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs the event loop until `done` holds, asking it again each time `signal` of `sender` fires;
// false once `ms` pass without it holding.
template<typename Sender, typename Signal>
bool waitUntilSignalled(const Sender *sender, Signal signal, const std::function<bool()> &done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}
