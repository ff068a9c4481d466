#pragma once

// A compositor as the X server sees one, for tests under Xvfb: the owner of the screen's
// _NET_WM_CM_S0 selection, and the properties a compositor announces on the root window. Only
// the tests that draw on a real X server include this.

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

class StandInCompositor
{
public:
    StandInCompositor()
    {
        const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        m_c = x11 ? x11->connection() : nullptr;
        if (m_c)
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~StandInCompositor()
    {
        stop();
        for (const xcb_atom_t a : m_announced)
            xcb_delete_property(m_c, m_root, a);
        if (m_c)
            xcb_flush(m_c);
    }
    bool connected() const { return m_c; }

    // Takes the screen's compositing selection, as a compositor that starts does.
    void start()
    {
        if (!m_c || m_owner)
            return;
        m_owner = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_owner, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_c, m_owner, atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
        xcb_flush(m_c);
    }
    // Lets it go (its window goes), as a compositor that stops does.
    void stop()
    {
        if (!m_c || !m_owner)
            return;
        xcb_destroy_window(m_c, m_owner);
        m_owner = 0;
        xcb_flush(m_c);
    }
    // Announces a window property it honours on the root window.
    void announce(const QByteArray &property)
    {
        const xcb_atom_t a = atom(property);
        const quint8 one = 1;
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, a, a, 8, 1, &one);
        xcb_flush(m_c);
        m_announced.append(a);
    }
    // The 32-bit values of a window's property, or none when the window does not carry it.
    std::optional<QList<quint32>> property(QWindow *window, const QByteArray &name)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_c,
                                                                 xcb_get_property(m_c, 0, xcb_window_t(window->winId()),
                                                                                  atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                                                 nullptr);
        std::optional<QList<quint32>> out;
        if (reply && reply->type != XCB_ATOM_NONE) {
            out = QList<quint32>();
            const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                out->append(values[i]);
        }
        std::free(reply);
        return out;
    }

private:
    xcb_atom_t atom(const QByteArray &name)
    {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, quint16(name.size()), name.constData()),
                                                           nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_owner = 0;
    QList<xcb_atom_t> m_announced;
};
