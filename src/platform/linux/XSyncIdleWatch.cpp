#include "XSyncIdleWatch.h"

#include "X11OwnConnection.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/sync.h>

#include <utility>

namespace {

XSyncValue syncValue(qint64 v)
{
    XSyncValue out;
    XSyncIntsToValue(&out, unsigned(quint64(v) & 0xffffffffu), int(v >> 32));
    return out;
}

} // namespace

XSyncIdleWatch::XSyncIdleWatch(QObject *parent) : QObject(parent)
{}

XSyncIdleWatch::~XSyncIdleWatch()
{
    close();
}

void XSyncIdleWatch::connectionLost(_XDisplay *, void *self)
{
    // Called from inside Xlib; the watch closes once the call returns.
    static_cast<XSyncIdleWatch *>(self)->m_lost = true;
}

bool XSyncIdleWatch::open()
{
    if (m_display)
        return true;
    if (m_tried || qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    m_tried = true;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    X11OwnConnection::adopt(d);
    // A lost server ends this watch, not the process.
    XSetIOErrorExitHandler(d, &XSyncIdleWatch::connectionLost, this);
    m_display = d;
    int errorBase = 0, major = 0, minor = 0;
    if (!XSyncQueryExtension(d, &m_eventBase, &errorBase) || !XSyncInitialize(d, &major, &minor)) {
        close();
        return false;
    }
    int n = 0;
    XSyncSystemCounter *counters = XSyncListSystemCounters(d, &n);
    for (int i = 0; counters && i < n; ++i) {
        if (qstrcmp(counters[i].name, "IDLETIME") == 0)
            m_counter = counters[i].counter;
    }
    if (counters)
        XSyncFreeSystemCounterList(counters);
    if (!m_counter || m_lost) {
        close();
        return false;
    }
    m_notifier = new QSocketNotifier(ConnectionNumber(d), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XSyncIdleWatch::readEvents);
    return true;
}

void XSyncIdleWatch::close()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_display) {
        if (m_alarm && !m_lost)
            XSyncDestroyAlarm(m_display, m_alarm);
        XCloseDisplay(m_display);
        X11OwnConnection::release(m_display);
    }
    m_display = nullptr;
    m_alarm = 0;
    m_counter = 0;
}

bool XSyncIdleWatch::isAvailable()
{
    return open();
}

std::optional<qint64> XSyncIdleWatch::idleMilliseconds()
{
    if (!open())
        return std::nullopt;
    XSyncValue v;
    const bool read = XSyncQueryCounter(m_display, m_counter, &v);
    if (m_lost)
        close();
    if (!read || !m_display)
        return std::nullopt;
    return (qint64(XSyncValueHigh32(v)) << 32) | qint64(XSyncValueLow32(v));
}

bool XSyncIdleWatch::watch(std::function<void()> onInput)
{
    cancel();
    const auto idle = idleMilliseconds();
    if (!idle)
        return false;
    m_onInput = std::move(onInput);
    if (*idle < kPresentMs) {
        deliverLater();
        return true;
    }
    // The alarm fires when the counter drops from above this value to it or below, which only
    // input does: the counter restarts from zero.
    const qint64 below = *idle - 1;
    XSyncAlarmAttributes attrs{};
    attrs.trigger.counter = m_counter;
    attrs.trigger.value_type = XSyncAbsolute;
    attrs.trigger.wait_value = syncValue(below);
    attrs.trigger.test_type = XSyncNegativeTransition;
    attrs.delta = syncValue(0);
    attrs.events = True;
    m_alarm = XSyncCreateAlarm(m_display,
                               XSyncCACounter | XSyncCAValueType | XSyncCAValue | XSyncCATestType | XSyncCADelta | XSyncCAEvents,
                               &attrs);
    // A round trip: it fails when the alarm could not be made.
    XSyncAlarmAttributes made{};
    if (!m_alarm || !XSyncQueryAlarm(m_display, m_alarm, &made) || m_lost) {
        m_alarm = 0;
        m_onInput = nullptr;
        if (m_lost)
            close();
        return false;
    }
    // Input between the reading and the alarm left no transition for the alarm to see.
    const auto now = idleMilliseconds();
    if (!now || *now <= below) {
        destroyAlarm();
        if (m_lost)
            close();
        deliverLater();
        return true;
    }
    // The round trips may have read the alarm's event already; the socket then stays quiet.
    if (XEventsQueued(m_display, QueuedAlready) > 0)
        QMetaObject::invokeMethod(this, &XSyncIdleWatch::readEvents, Qt::QueuedConnection);
    return true;
}

void XSyncIdleWatch::cancel()
{
    ++m_generation;
    m_onInput = nullptr;
    destroyAlarm();
}

void XSyncIdleWatch::destroyAlarm()
{
    if (m_alarm && m_display && !m_lost) {
        XSyncDestroyAlarm(m_display, m_alarm);
        XFlush(m_display);
    }
    m_alarm = 0;
}

void XSyncIdleWatch::deliverLater()
{
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_generation] {
            if (generation == m_generation)
                fire();
        },
        Qt::QueuedConnection);
}

void XSyncIdleWatch::fire()
{
    destroyAlarm();
    ++m_generation;
    // Last: the call may arm the watch again.
    if (auto onInput = std::exchange(m_onInput, nullptr))
        onInput();
}

void XSyncIdleWatch::readEvents()
{
    if (!m_display)
        return;
    bool fired = false;
    while (!m_lost && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != m_eventBase + XSyncAlarmNotify)
            continue;
        const auto *alarm = reinterpret_cast<const XSyncAlarmNotifyEvent *>(&event);
        // Destroying an alarm also sends an event, with the state "destroyed".
        if (m_alarm && alarm->alarm == m_alarm && alarm->state != XSyncAlarmDestroyed)
            fired = true;
    }
    if (m_lost) {
        // Nothing will tell of input any more: the caller reads the idle time itself.
        close();
        fired = bool(m_onInput);
    }
    if (fired)
        fire();
}
