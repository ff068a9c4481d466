#include "LinuxInputState.h"

#include "X11KeyWatch.h"
#include "X11OwnConnection.h"
#include "XSyncIdleWatch.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

bool onWayland()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

LinuxInputState::LinuxInputState() = default;

LinuxInputState::~LinuxInputState()
{
    m_watch.reset();
    m_keys.reset();
    if (m_display) {
        XCloseDisplay(m_display);
        X11OwnConnection::release(m_display);
    }
}

bool LinuxInputState::isAvailable() const
{
    // Under Wayland the X server sees only its own clients' input.
    return !qEnvironmentVariableIsEmpty("DISPLAY") && !onWayland();
}

bool LinuxInputState::open()
{
    if (m_display)
        return m_extension;
    if (m_tried || !isAvailable())
        return false;
    m_tried = true;
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return false;
    // A failed request here is only a reading we do without; other connections keep their
    // own handler.
    X11OwnConnection::adopt(m_display);
    int event = 0, error = 0;
    m_extension = XScreenSaverQueryExtension(m_display, &event, &error);
    return m_extension;
}

std::optional<double> LinuxInputState::secondsSinceLastInput()
{
    QMutexLocker lock(&m_mutex);
    if (!open())
        return std::nullopt;
    XScreenSaverInfo *info = XScreenSaverAllocInfo();
    if (!info)
        return std::nullopt;
    std::optional<double> idle;
    if (XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), info))
        idle = double(info->idle) / 1000.0;
    XFree(info);
    return idle;
}

bool LinuxInputState::watchForInput(std::function<void()> onInput)
{
    if (!isAvailable())
        return false;
    if (!m_watch)
        m_watch = std::make_unique<XSyncIdleWatch>();
    return m_watch->watch(std::move(onInput));
}

void LinuxInputState::stopWatchingForInput()
{
    if (m_watch)
        m_watch->cancel();
}

// --- Hold-to-talk key

X11KeyWatch *LinuxInputState::keys()
{
    if (!isAvailable())
        return nullptr;
    if (!m_keys) {
        m_keys = std::make_unique<X11KeyWatch>();
        // Queued: a reading of the flags inside the poller's own tick must not call it back.
        QObject::connect(
            m_keys.get(), &X11KeyWatch::keyEvent, m_keys.get(),
            [this] {
                if (m_onKeyEvent)
                    m_onKeyEvent();
            },
            Qt::QueuedConnection);
    }
    return m_keys->open() ? m_keys.get() : nullptr;
}

std::optional<quint32> LinuxInputState::modifierFlags()
{
    X11KeyWatch *watch = keys();
    return watch ? watch->modifierFlags() : std::nullopt;
}

std::optional<double> LinuxInputState::secondsSinceOtherInput()
{
    X11KeyWatch *watch = keys();
    return watch ? watch->secondsSinceOtherInput() : std::nullopt;
}

bool LinuxInputState::watchKeyEvents(std::function<void()> onEvent)
{
    if (!keys())
        return false;
    m_onKeyEvent = std::move(onEvent);
    return true;
}

void LinuxInputState::stopWatchingKeyEvents()
{
    m_onKeyEvent = nullptr;
}
