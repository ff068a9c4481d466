/*
 * Asks the X server, over the connection Qt already holds, whether the screen is composited and
 * whether blur is offered, and sets or reads a window's blur property and input shape. The
 * selection and property requests go through XCB, the shape requests through Xlib's Display of the
 * same Qt application. setBlurBehind relies on offersBlurBehind, which in turn relies on
 * blendsTransparentWindows. Nothing is cached, so each question is a round trip that blocks the
 * caller. Off the xcb platform there is no connection: blending then counts as true, and the other
 * calls return false or an empty region.
 */
#include "DesktopCompositing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

// Xlib's macros (None, Bool, Status) would break the Qt names above.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace DesktopCompositing {

namespace {

// Null means "not on X11" to the callers here. The connection belongs to Qt and must not be
// closed.
xcb_connection_t *connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The 0 (only_if_exists) makes the server create an atom nobody has named yet, so XCB_ATOM_NONE
// means that the request failed, not that no compositor knows the name.
xcb_atom_t atom(xcb_connection_t *c, const QByteArray &name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()),
                                                           nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The screen the application's display names (":0.1" is screen 1).
int screenNumber()
{
    char *host = nullptr;
    int display = 0, screen = 0;
    // A null name makes XCB read DISPLAY. If that cannot be parsed, screen 0 is used and `host`
    // may still be null, which free accepts.
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    std::free(host);
    return screen;
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Stops on the last screen, so a number beyond the server's screens yields the last root
    // instead of stepping past the end.
    for (int i = screenNumber(); i > 0 && it.rem > 1; --i)
        xcb_screen_next(&it);
    return it.data ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

const QByteArray kBlurBehind = QByteArrayLiteral("_KDE_NET_WM_BLUR_BEHIND_REGION");

} // namespace

bool blendsTransparentWindows()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    xcb_connection_t *c = connection();
    if (!c)
        return true;
    // On display ":0.1" this is the atom "_NET_WM_CM_S1": each screen has its own compositor
    // selection.
    const xcb_atom_t selection = atom(c, "_NET_WM_CM_S" + QByteArray::number(screenNumber()));
    if (selection == XCB_ATOM_NONE)
        return true;
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    // A selection without an owner and a failed reply both count as not composited.
    const bool composited = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return composited;
}

bool offersBlurBehind()
{
    xcb_connection_t *c = connection();
    // The connection is tested on its own because blendsTransparentWindows also answers true when
    // there is none.
    if (!c || !blendsTransparentWindows())
        return false;
    const xcb_window_t root = rootWindow(c);
    const xcb_atom_t blur = atom(c, kBlurBehind);
    if (root == XCB_WINDOW_NONE || blur == XCB_ATOM_NONE)
        return false;
    xcb_list_properties_reply_t *listed = xcb_list_properties_reply(c, xcb_list_properties(c, root), nullptr);
    if (!listed)
        return false;
    const xcb_atom_t *names = xcb_list_properties_atoms(listed);
    const int count = xcb_list_properties_atoms_length(listed);
    bool found = false;
    // `names` points into `listed`, so the reply can be freed only after this loop. Only the
    // property's presence counts; its value is not read.
    for (int i = 0; i < count && !found; ++i)
        found = names[i] == blur;
    std::free(listed);
    return found;
}

bool setBlurBehind(QWindow *window, bool on)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return false;
    const xcb_atom_t blur = atom(c, kBlurBehind);
    if (blur == XCB_ATOM_NONE)
        return false;
    const auto id = xcb_window_t(window->winId());
    // Taking the property away does not depend on blur being offered now, so a window can be
    // cleared even after the compositor has gone.
    if (!on) {
        xcb_delete_property(c, id, blur);
        xcb_flush(c);
        return true;
    }
    if (!offersBlurBehind())
        return false;
    // No rectangles: the whole window.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, blur, XCB_ATOM_CARDINAL, 32, 0, nullptr);
    // XCB buffers requests; without the flush the change could sit unsent until something else
    // flushes the connection.
    xcb_flush(c);
    return true;
}

bool setInputRegion(QWindow *window, const QRegion &region)
{
    if (!connection() || !window)
        return false;
    // qGuiApp needs no null check here: connection() returned non-null, which takes an application
    // object.
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *display = x11 ? x11->display() : nullptr;
    int event = 0, error = 0;
    if (!display || !XShapeQueryExtension(display, &event, &error))
        return false;
    // XRectangle has 16-bit fields, so the region's coordinates must fit a short and its sizes an
    // unsigned short.
    QList<XRectangle> rects;
    for (const QRect &r : region)
        rects.append({short(r.x()), short(r.y()), ushort(r.width()), ushort(r.height())});
    // ShapeSet replaces the earlier input shape instead of adding to it. An empty region sends no
    // rectangles, and the window then takes no pointer input at all. Unsorted promises the server
    // nothing about the rectangles' order.
    XShapeCombineRectangles(display, Window(window->winId()), ShapeInput, 0, 0, rects.data(), int(rects.size()), ShapeSet,
                            Unsorted);
    XFlush(display);
    return true;
}

QRegion inputRegion(QWindow *window)
{
    if (!connection() || !window)
        return {};
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *display = x11 ? x11->display() : nullptr;
    int event = 0, error = 0;
    if (!display || !XShapeQueryExtension(display, &event, &error))
        return {};
    int count = 0, ordering = 0;
    // Xlib allocates the array and the caller frees it with XFree; null leaves the region empty.
    XRectangle *rects = XShapeGetRectangles(display, Window(window->winId()), ShapeInput, &count, &ordering);
    QRegion region;
    for (int i = 0; i < count; ++i)
        region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    if (rects)
        XFree(rects);
    return region;
}

} // namespace DesktopCompositing
