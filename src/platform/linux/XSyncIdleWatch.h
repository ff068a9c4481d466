#pragma once

#include <QObject>
#include <QtGlobal>
#include <functional>
#include <optional>

struct _XDisplay;
class QSocketNotifier;

// Tells of the user's return after a rest without asking every second: an alarm of the X
// server's SYNC extension on its "IDLETIME" counter fires when the idle time falls, and its one
// event is read through a socket notifier. An Xlib connection of its own, opened on first use,
// whose errors are dropped and whose loss ends nothing but the watch. Main thread only.
class XSyncIdleWatch : public QObject
{
    Q_OBJECT
public:
    explicit XSyncIdleWatch(QObject *parent = nullptr);
    ~XSyncIdleWatch() override;
    XSyncIdleWatch(const XSyncIdleWatch &) = delete;
    XSyncIdleWatch &operator=(const XSyncIdleWatch &) = delete;

    // Input within this long counts as the user being here already.
    static constexpr qint64 kPresentMs = 1000;

    // Whether the server keeps an idle counter that can be watched.
    bool isAvailable();
    // Calls `onInput` once, from the event loop, when the idle time falls below its value now, or
    // soon when there was input in the last second. Replaces a watch not yet fired. False when
    // the server cannot tell (no SYNC extension or no idle counter, a failed request, no server).
    bool watch(std::function<void()> onInput);
    // Drops a watch that has not fired.
    void cancel();
    bool isWatching() const { return bool(m_onInput); }
    // The idle counter now, in milliseconds; none without one.
    std::optional<qint64> idleMilliseconds();

private:
    bool open();
    void close();
    void readEvents();
    void fire();
    void destroyAlarm();
    void deliverLater();
    static void connectionLost(_XDisplay *display, void *self);

    _XDisplay *m_display = nullptr;
    bool m_tried = false;
    bool m_lost = false;
    int m_eventBase = 0;
    unsigned long m_counter = 0; // XSyncCounter of "IDLETIME"
    unsigned long m_alarm = 0; // XSyncAlarm, 0 when none
    QSocketNotifier *m_notifier = nullptr;
    std::function<void()> m_onInput;
    quint64 m_generation = 0; // tells a queued call of an earlier watch apart
};
