/*
 * Each question about held modifiers or recent input goes through open(), which connects on first
 * use, then drains the queued events, then answers from the server's keymap or from the last
 * stamp. Between questions a socket notifier drains the same queue and emits keyEvent. Losing the
 * connection only sets m_lost from inside Xlib; the methods test that flag after their calls and
 * do the closing themselves. A connection is attempted once: after a failure or a loss, m_tried
 * makes every later answer none.
 */
#include "X11KeyWatch.h"

#include "X11OwnConnection.h"

#include "platform/InputState.h"

#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Either sign is enough. DISPLAY alone does not tell, since a Wayland session usually runs an X
// server as well.
bool onWayland()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

X11KeyWatch::X11KeyWatch(std::function<double()> monotonicSeconds, QObject *parent)
    : QObject(parent), m_now(monotonicSeconds ? std::move(monotonicSeconds) : std::function<double()>(steadySeconds))
{
    using F = InputState::ModifierFlag;
    // Flags of all held rows are ORed, so two rows may share a flag word. The key codes stay empty
    // until readKeyboardMapping() fills them.
    m_modifiers = {
        {F::option | F::leftOption, XK_Alt_L, {}},
        {F::option | F::rightOption, XK_Alt_R, {}},
        // Layouts that type with the right Alt report it as the third-level shift.
        {F::option | F::rightOption, XK_ISO_Level3_Shift, {}},
        {F::control | F::leftControl, XK_Control_L, {}},
        {F::command | F::rightCommand, XK_Control_R, {}},
        {F::function, XK_Super_L, {}},
        {F::function, XK_Super_R, {}},
        {F::shift | F::leftShift, XK_Shift_L, {}},
        {F::shift | F::rightShift, XK_Shift_R, {}},
    };
}

X11KeyWatch::~X11KeyWatch()
{
    close();
}

void X11KeyWatch::connectionLost(_XDisplay *, void *self)
{
    // Called from inside Xlib; the watch closes once the call returns.
    static_cast<X11KeyWatch *>(self)->m_lost = true;
}

bool X11KeyWatch::open()
{
    if (m_display)
        return true;
    // A missing DISPLAY or a Wayland session does not use up the one attempt; both are looked at
    // again on the next call.
    if (m_tried || qEnvironmentVariableIsEmpty("DISPLAY") || onWayland())
        return false;
    m_tried = true;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    X11OwnConnection::adopt(d);
    // Without this, Xlib ends the process once the handler of lost connections has returned.
    XSetIOErrorExitHandler(d, &X11KeyWatch::connectionLost, this);
    m_display = d;
    int event = 0, error = 0, major = 2, minor = 0;
    if (!XQueryExtension(d, "XInputExtension", &m_xiOpcode, &event, &error) || XIQueryVersion(d, &major, &minor) != Success ||
        m_lost) {
        close();
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask;
    // Master devices carry the input of the physical devices attached to them, so a press is not
    // reported a second time for its slave device.
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
    readKeyboardMapping();
    // The round trip brings out a connection that is already lost before a notifier is set on its
    // socket.
    XSync(d, False);
    if (m_lost) {
        close();
        return false;
    }
    m_notifier = new QSocketNotifier(ConnectionNumber(d), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11KeyWatch::readEvents);
    return true;
}

void X11KeyWatch::close()
{
    // The notifier goes before the socket it watches is closed. The display is released only after
    // XCloseDisplay, so errors raised while closing are still dropped.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_display) {
        XCloseDisplay(m_display);
        X11OwnConnection::release(m_display);
    }
    m_display = nullptr;
    m_lastOtherInput.reset();
}

void X11KeyWatch::readKeyboardMapping()
{
    // Cleared first because this runs again whenever the layout changes. One keysym may sit on
    // several key codes, and all of them are kept.
    for (ModifierKey &key : m_modifiers)
        key.keycodes.clear();
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(m_display, &minCode, &maxCode);
    for (int code = minCode; code <= maxCode; ++code) {
        const KeySym sym = XkbKeycodeToKeysym(m_display, KeyCode(code), 0, 0);
        if (sym == NoSymbol)
            continue;
        for (ModifierKey &key : m_modifiers) {
            if (key.keysym == sym)
                key.keycodes.append(code);
        }
    }
}

void X11KeyWatch::readEvents()
{
    if (!m_display)
        return;
    bool any = false;
    bool other = false;
    while (!m_lost && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == MappingNotify) {
            // Xlib looks keysyms up in its own copy of the mapping, so that copy is refreshed
            // before the codes are collected again.
            XRefreshKeyboardMapping(&event.xmapping);
            readKeyboardMapping();
            continue;
        }
        if (event.type != GenericEvent || event.xcookie.extension != m_xiOpcode)
            continue;
        XGenericEventCookie *cookie = &event.xcookie;
        if (!XGetEventData(m_display, cookie))
            continue;
        // Releases count here but never as other input. Shift down and up only emits the signal;
        // an A pressed meanwhile also stamps the time.
        any = true;
        const int detail = static_cast<XIRawEvent *>(cookie->data)->detail;
        if (cookie->evtype == XI_RawKeyPress) {
            // Modifier keys are the hold key and its company, not other input.
            const KeySym sym = XkbKeycodeToKeysym(m_display, KeyCode(detail), 0, 0);
            if (!IsModifierKey(sym))
                other = true;
        } else if (cookie->evtype == XI_RawButtonPress) {
            // Left and right buttons; the wheel's steps come as buttons 4 to 7.
            if (detail == Button1 || detail == Button3)
                other = true;
        }
        XFreeEventData(m_display, cookie);
    }
    if (m_lost) {
        close();
        return;
    }
    // One stamp serves the whole batch, taken when it is read. It is set before the signal, so a
    // receiver that asks at once gets the new time.
    if (other)
        m_lastOtherInput = m_now();
    if (any)
        emit keyEvent();
}

std::optional<quint32> X11KeyWatch::modifierFlags()
{
    if (!open())
        return std::nullopt;
    // Also picks up a changed layout before the key codes are used. It may close the connection,
    // hence the second test.
    readEvents();
    if (!m_display)
        return std::nullopt;
    char keys[32] = {};
    XQueryKeymap(m_display, keys);
    XkbStateRec state{};
    const bool haveState = XkbGetState(m_display, XkbUseCoreKbd, &state) == Success;
    // The keymap would still be all zeros after a loss and would pass for "no key held".
    if (m_lost) {
        close();
        return std::nullopt;
    }
    quint32 flags = 0;
    for (const ModifierKey &key : m_modifiers) {
        for (const int code : key.keycodes) {
            // One bit per key code, 256 in 32 bytes: code 37 is byte 4, bit 5.
            if (code >= 0 && code < 256 && (keys[code / 8] & (1 << (code % 8))))
                flags |= key.flags;
        }
    }
    // Caps Lock is told by its locked state, not by its key being down, so it stays set after the
    // key is let go.
    if (haveState && (state.locked_mods & LockMask))
        flags |= InputState::capsLock;
    return flags;
}

std::optional<double> X11KeyWatch::secondsSinceOtherInput()
{
    if (!open())
        return std::nullopt;
    readEvents();
    if (!m_display)
        return std::nullopt;
    if (!m_lastOtherInput)
        return std::numeric_limits<double>::infinity();
    // A supplied clock that steps back gives 0: stamped at 12.5 and asked at 12.0, the difference
    // of -0.5 is raised to 0.
    return std::max(0.0, m_now() - *m_lastOtherInput);
}
