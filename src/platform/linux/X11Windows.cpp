/*
 * Reads the window manager's client list and active window over one xcb connection, describes
 * windows and asks for them to be closed. open() has to succeed first: it finds the root window
 * and the atoms that the other methods use, and without a connection the queries return empty
 * results. Descriptions go through describeAll(), whether for one window or for the whole list.
 * When opened with `watch`, changes of the root's properties arrive as events, which readEvents()
 * sums up as flags; on a broken connection it closes, and open() may then connect anew.
 */
#include "X11Windows.h"

#include <QByteArray>

#include <optional>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Owns a reply, which xcb allocates with malloc and leaves to the caller to free. A null reply is
// fine. Build it in place and don't copy it: two holders would free the same reply.
template <typename T> struct Freed
{
    T *p = nullptr;
    ~Freed() { std::free(p); }
    T *operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Waits for the server's answer. Returns 0 on failure, and also for a name nobody has interned
// when `onlyIfExists` is set; callers take 0 as "no such property".
quint32 internAtom(xcb_connection_t *c, const char *name, bool onlyIfExists)
{
    xcb_generic_error_t *err = nullptr;
    Freed<xcb_intern_atom_reply_t> r{
        xcb_intern_atom_reply(c, xcb_intern_atom(c, onlyIfExists, quint16(std::strlen(name)), name), &err)};
    std::free(err);
    return r ? r->atom : 0;
}

} // namespace

X11Windows::~X11Windows()
{
    close();
}

void X11Windows::close()
{
    if (m_conn)
        xcb_disconnect(m_conn);
    m_conn = nullptr;
}

int X11Windows::fd() const
{
    return m_conn ? xcb_get_file_descriptor(m_conn) : -1;
}

bool X11Windows::open(bool watch)
{
    // The first successful call settles `watch`; a later call on an open connection changes
    // nothing.
    if (m_conn)
        return true;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    // Under Wayland the X server sees only some of the windows.
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        // xcb hands back a connection object even when connecting failed, and that object has to
        // be released too.
        if (c)
            xcb_disconnect(c);
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // With DISPLAY ":0.1" the screen number is 1, so the iterator steps once to the second root.
    // Running out of screens counts as a failure.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(c);
        return false;
    }
    m_conn = c;
    m_root = screens.data->root;
    // Without a window manager that keeps a client list there is nothing to go by.
    m_clientList = internAtom(c, "_NET_CLIENT_LIST", true);
    bool managed = false;
    // The atom may exist without the property being set. A read of length 0 brings no value, only
    // the type, which is none when the root has no such property.
    if (m_clientList) {
        xcb_generic_error_t *err = nullptr;
        Freed<xcb_get_property_reply_t> r{
            xcb_get_property_reply(c, xcb_get_property(c, 0, m_root, m_clientList, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), &err)};
        std::free(err);
        managed = r && r->type != XCB_NONE;
    }
    if (!managed) {
        close();
        return false;
    }
    // These are created when missing, so a property set later by another program already has the
    // atom that readEvents() compares with.
    m_active = internAtom(c, "_NET_ACTIVE_WINDOW", false);
    m_pid = internAtom(c, "_NET_WM_PID", false);
    m_close = internAtom(c, "_NET_CLOSE_WINDOW", false);
    m_netName = internAtom(c, "_NET_WM_NAME", false);
    m_utf8 = internAtom(c, "UTF8_STRING", false);
    m_role = internAtom(c, "WM_WINDOW_ROLE", false);

    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_res_id);
    if (ext && ext->present) {
        xcb_generic_error_t *err = nullptr;
        Freed<xcb_res_query_version_reply_t> v{xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), &err)};
        std::free(err);
        // Asking for a client's process needs version 1.2 of the X-Resource extension: 1.0 fails
        // the test, 1.2 and 2.0 pass. Otherwise describeAll() falls back on the window's own
        // _NET_WM_PID property.
        m_xres = v && (v->server_major > 1 || (v->server_major == 1 && v->server_minor >= 2));
    }

    if (watch) {
        const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
    }
    // The event selection waits for no reply, so it could otherwise sit in the output buffer and
    // no change would be reported.
    xcb_flush(c);
    return true;
}

// Reads a property of 32-bit values. The request's length counts four-byte units, so at most 8192
// values come back, while the reply's length counts bytes: 12 bytes make 3 values. A missing
// property or another format gives an empty list.
QList<quint32> X11Windows::windowList(quint32 window, quint32 property, quint32 type)
{
    QList<quint32> out;
    if (!m_conn || !property)
        return out;
    xcb_generic_error_t *err = nullptr;
    Freed<xcb_get_property_reply_t> r{
        xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, window, property, type, 0, 8192), &err)};
    std::free(err);
    if (r && r->format == 32) {
        const auto *values = static_cast<const quint32 *>(xcb_get_property_value(r.p));
        const int n = xcb_get_property_value_length(r.p) / 4;
        for (int i = 0; i < n; ++i)
            out.append(values[i]);
    }
    return out;
}

// The result has one entry per id, in the same order. A window that has gone in the meantime keeps
// its entry, with only the id filled in.
QList<X11Windows::Window> X11Windows::describeAll(const QList<quint32> &ids)
{
    QList<Window> out;
    if (!m_conn)
        return out;
    // All requests first, then the replies: one round trip for the lot.
    struct Pending
    {
        xcb_get_property_cookie_t wmClass, role, pid;
        xcb_res_query_client_ids_cookie_t owner;
    };
    QList<Pending> pending;
    for (quint32 id : ids) {
        Pending p{};
        p.wmClass = xcb_get_property(m_conn, 0, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
        p.role = xcb_get_property(m_conn, 0, id, m_role, XCB_ATOM_STRING, 0, 64);
        // The server itself knows the process behind a local connection, so this works for windows
        // that set no pid property.
        if (m_xres) {
            const xcb_res_client_id_spec_t spec{id, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            p.owner = xcb_res_query_client_ids(m_conn, 1, &spec);
        } else {
            p.pid = xcb_get_property(m_conn, 0, id, m_pid, XCB_ATOM_CARDINAL, 0, 1);
        }
        pending.append(p);
    }
    for (int i = 0; i < pending.size(); ++i) {
        Window w;
        w.id = ids.at(i);
        xcb_generic_error_t *err = nullptr;
        Freed<xcb_get_property_reply_t> cls{xcb_get_property_reply(m_conn, pending[i].wmClass, &err)};
        std::free(err);
        // Reset after each free, so that an error already freed cannot be freed again.
        err = nullptr;
        if (cls && cls->format == 8) {
            const QByteArray bytes(static_cast<const char *>(xcb_get_property_value(cls.p)), xcb_get_property_value_length(cls.p));
            // WM_CLASS is two strings, each ended by a zero byte: "term\0Terminal\0" gives
            // instance "term" and class "Terminal". value() turns a missing part into an empty
            // string.
            const QList<QByteArray> parts = bytes.split('\0');
            w.instance = QString::fromUtf8(parts.value(0));
            w.className = QString::fromUtf8(parts.value(1));
        }
        Freed<xcb_get_property_reply_t> role{xcb_get_property_reply(m_conn, pending[i].role, &err)};
        std::free(err);
        err = nullptr;
        if (role && role->format == 8)
            w.role = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(role.p)),
                                       xcb_get_property_value_length(role.p));
        if (m_xres) {
            Freed<xcb_res_query_client_ids_reply_t> r{xcb_res_query_client_ids_reply(m_conn, pending[i].owner, &err)};
            std::free(err);
            if (r) {
                for (auto it = xcb_res_query_client_ids_ids_iterator(r.p); it.rem; xcb_res_client_id_value_next(&it)) {
                    // The length here counts 32-bit values, not bytes; an entry without one is
                    // passed over.
                    if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                        xcb_res_client_id_value_value_length(it.data) >= 1)
                        w.pid = qint64(*xcb_res_client_id_value_value(it.data));
                }
            }
        } else {
            Freed<xcb_get_property_reply_t> pid{xcb_get_property_reply(m_conn, pending[i].pid, &err)};
            std::free(err);
            if (pid && pid->format == 32 && xcb_get_property_value_length(pid.p) >= 4)
                w.pid = qint64(*static_cast<const quint32 *>(xcb_get_property_value(pid.p)));
        }
        out.append(w);
    }
    return out;
}

QList<X11Windows::Window> X11Windows::clientWindows()
{
    return describeAll(windowList(m_root, m_clientList, XCB_ATOM_WINDOW));
}

X11Windows::Window X11Windows::describe(quint32 window)
{
    return describeAll({window}).value(0);
}

QString X11Windows::title(quint32 window)
{
    if (!m_conn || !window)
        return {};
    // Tells a missing property (none) from an empty one (empty text). Up to 1024 four-byte units
    // are read, so a title is cut at 4096 bytes.
    const auto text = [this, window](quint32 property, quint32 type) -> std::optional<QString> {
        if (!property)
            return std::nullopt;
        xcb_generic_error_t *err = nullptr;
        Freed<xcb_get_property_reply_t> r{
            xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, window, property, type, 0, 1024), &err)};
        std::free(err);
        if (!r || r->format != 8 || r->type == XCB_NONE)
            return std::nullopt;
        const QByteArray bytes(static_cast<const char *>(xcb_get_property_value(r.p)), xcb_get_property_value_length(r.p));
        return type == XCB_ATOM_STRING ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    };
    // The UTF-8 name wins whenever it is set, even if empty; the older WM_NAME, read as Latin-1,
    // is the fallback.
    if (const auto name = text(m_netName, m_utf8))
        return *name;
    return text(XCB_ATOM_WM_NAME, XCB_ATOM_STRING).value_or(QString());
}

quint32 X11Windows::activeWindow()
{
    return windowList(m_root, m_active, XCB_ATOM_WINDOW).value(0);
}

// True means only that the request was handed to the connection. Whether the window closes is up
// to the window manager and the program, which may ask the user first.
bool X11Windows::requestClose(quint32 window)
{
    if (!m_conn || !m_close || !window)
        return false;
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = m_close;
    ev.data.data32[0] = XCB_CURRENT_TIME;
    ev.data.data32[1] = 2; // on behalf of the user, as a pager asks
    // Sent to the root with the substructure masks, which is how it reaches the window manager;
    // the window to close is named inside the event.
    xcb_send_event(m_conn, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
    return xcb_flush(m_conn) > 0;
}

X11Windows::Changes X11Windows::readEvents()
{
    Changes changes;
    if (!m_conn)
        return changes;
    // Polling never blocks, and several changes of one property merge into one flag. The mask
    // takes off the bit that marks events sent by other clients: 0x9C becomes 0x1C, a property
    // change.
    while (xcb_generic_event_t *e = xcb_poll_for_event(m_conn)) {
        // Errors of requests nobody waits for arrive here too (response type 0); they are dropped.
        if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
            const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(e);
            if (p->window == m_root && p->atom == m_clientList)
                changes.clients = true;
            else if (p->window == m_root && p->atom == m_active)
                changes.active = true;
        }
        std::free(e);
    }
    // The poll returns null both for an empty queue and for a broken connection, so the two are
    // told apart here. Changes read before the loss are still returned.
    if (xcb_connection_has_error(m_conn)) {
        close();
        changes.lost = true;
    }
    return changes;
}
