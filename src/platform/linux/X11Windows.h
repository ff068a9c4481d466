#pragma once

#include <QList>
#include <QString>

struct xcb_connection_t;

// The managed windows of the X server, read over a connection of our own. It is an xcb
// connection: a window that goes away between two reads only makes that read come back empty,
// and no error or lost server ends the process.
class X11Windows
{
public:
    struct Window
    {
        quint32 id = 0;
        qint64 pid = 0; // the process that owns the window; 0 when unknown
        QString instance; // WM_CLASS instance name
        QString className; // WM_CLASS class name
        QString role; // WM_WINDOW_ROLE

        bool hasClass(const QString &c) const
        {
            return !c.isEmpty() &&
                (instance.compare(c, Qt::CaseInsensitive) == 0 || className.compare(c, Qt::CaseInsensitive) == 0);
        }
    };

    X11Windows() = default;
    ~X11Windows();
    X11Windows(const X11Windows &) = delete;
    X11Windows &operator=(const X11Windows &) = delete;

    // Connects to $DISPLAY when a window manager there keeps a client list; false otherwise.
    // `watch`: be told of changes to the client list and the active window (readEvents()); a
    // connection that only asks must not, or the events pile up unread.
    bool open(bool watch = true);
    bool isOpen() const { return m_conn != nullptr; }
    int fd() const;
    // Whether owners are told by the server (X-Resource) rather than by what windows claim.
    bool knowsOwners() const { return m_xres; }

    QList<Window> clientWindows();
    quint32 activeWindow();
    Window describe(quint32 window);
    // The window's title (_NET_WM_NAME, else WM_NAME); empty when it has none.
    QString title(quint32 window);
    // Asks the window manager to close the window, as its close button would.
    bool requestClose(quint32 window);

    struct Changes
    {
        bool clients = false;
        bool active = false;
        bool lost = false; // the connection broke; the object is closed
    };
    // Reads what arrived on the connection without waiting.
    Changes readEvents();

private:
    QList<Window> describeAll(const QList<quint32> &ids);
    QList<quint32> windowList(quint32 window, quint32 property, quint32 type);
    void close();

    xcb_connection_t *m_conn = nullptr;
    quint32 m_root = 0;
    quint32 m_clientList = 0, m_active = 0, m_pid = 0, m_close = 0, m_netName = 0, m_utf8 = 0, m_role = 0;
    bool m_xres = false;
};
