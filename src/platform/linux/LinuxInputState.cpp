#include "LinuxInputState.h"

#include "XSyncIdleWatch.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// Xlib's default handler ends the process on any error; a failed request here is only a
// reading we do without.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

bool onWayland()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

LinuxInputState::LinuxInputState() = default;

LinuxInputState::~LinuxInputState()
{
    m_watch.reset();
    if (m_display)
        XCloseDisplay(m_display);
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
    XSetErrorHandler(ignoreXError);
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return false;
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
