// A small X11 program for the Shield's tests.
//   --window          shows a window (WM_CLASS "sarvel-test" / --class)
//   --no-pid          leaves out _NET_WM_PID
//   --ignore-close    stays open when the window manager asks to close
//   --ignore-term     ignores SIGTERM
//   --wm              acts as a tiny window manager: keeps _NET_CLIENT_LIST and turns
//                     _NET_CLOSE_WINDOW into WM_DELETE_WINDOW
// Prints "ready <window>" once set up, and "asked" each time it is asked to close.

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    free(r);
    return a;
}

void setClientList(xcb_connection_t *c, xcb_window_t root, xcb_atom_t list, const std::vector<xcb_window_t> &windows)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, list, XCB_ATOM_WINDOW, 32, uint32_t(windows.size()), windows.data());
    xcb_flush(c);
}

int windowManager(xcb_connection_t *c, xcb_screen_t *screen)
{
    const xcb_window_t root = screen->root;
    const xcb_atom_t list = atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t closeAtom = atom(c, "_NET_CLOSE_WINDOW");
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteAtom = atom(c, "WM_DELETE_WINDOW");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t *e = xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask))) {
        free(e);
        fprintf(stderr, "another window manager runs\n");
        return 1;
    }
    std::vector<xcb_window_t> clients;
    setClientList(c, root, list, clients);
    printf("ready 0\n");
    fflush(stdout);
    while (xcb_generic_event_t *e = xcb_wait_for_event(c)) {
        switch (e->response_type & 0x7F) {
        case XCB_MAP_REQUEST: {
            const auto *m = reinterpret_cast<xcb_map_request_event_t *>(e);
            xcb_map_window(c, m->window);
            if (std::find(clients.begin(), clients.end(), m->window) == clients.end())
                clients.push_back(m->window);
            setClientList(c, root, list, clients);
            break;
        }
        case XCB_UNMAP_NOTIFY:
        case XCB_DESTROY_NOTIFY: {
            const xcb_window_t w = (e->response_type & 0x7F) == XCB_UNMAP_NOTIFY
                ? reinterpret_cast<xcb_unmap_notify_event_t *>(e)->window
                : reinterpret_cast<xcb_destroy_notify_event_t *>(e)->window;
            clients.erase(std::remove(clients.begin(), clients.end(), w), clients.end());
            setClientList(c, root, list, clients);
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto *m = reinterpret_cast<xcb_client_message_event_t *>(e);
            if (m->type == closeAtom) {
                xcb_client_message_event_t ev;
                memset(&ev, 0, sizeof ev);
                ev.response_type = XCB_CLIENT_MESSAGE;
                ev.format = 32;
                ev.window = m->window;
                ev.type = protocols;
                ev.data.data32[0] = deleteAtom;
                ev.data.data32[1] = XCB_CURRENT_TIME;
                xcb_send_event(c, 0, m->window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
                xcb_flush(c);
            }
            break;
        }
        default:
            break;
        }
        free(e);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    bool window = false, pid = true, ignoreClose = false, wm = false;
    std::string cls = "SarvelTest";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--window")
            window = true;
        else if (a == "--no-pid")
            pid = false;
        else if (a == "--ignore-close")
            ignoreClose = true;
        else if (a == "--ignore-term")
            signal(SIGTERM, SIG_IGN);
        else if (a == "--wm")
            wm = true;
        else if (a == "--class" && i + 1 < argc)
            cls = argv[++i];
    }
    if (!window && !wm) {
        printf("ready 0\n");
        fflush(stdout);
        for (;;)
            pause();
    }
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        return 2;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    xcb_screen_t *screen = it.data;
    if (wm)
        return windowManager(c, screen);

    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 40, 30, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    const std::string wmClass = std::string("sarvel-test") + '\0' + cls + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32_t(wmClass.size()),
                        wmClass.data());
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteAtom = atom(c, "WM_DELETE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1, &deleteAtom);
    if (pid) {
        const uint32_t self = uint32_t(getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &self);
    }
    xcb_map_window(c, w);
    xcb_flush(c);
    printf("ready %u\n", w);
    fflush(stdout);
    while (xcb_generic_event_t *e = xcb_wait_for_event(c)) {
        if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto *m = reinterpret_cast<xcb_client_message_event_t *>(e);
            if (m->type == protocols && m->data.data32[0] == deleteAtom) {
                printf("asked\n");
                fflush(stdout);
                if (!ignoreClose)
                    return 0;
            }
        }
        free(e);
    }
    return 0;
}
