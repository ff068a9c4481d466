/*
 * Installs one pair of process-wide Xlib handlers with the first adopted connection and leaves
 * them in place, sorting errors by whether their display is in g_ownDisplays, which the mutex
 * guards.
 */
#include "X11OwnConnection.h"

#include <QMutex>
#include <QSet>

#include <X11/Xlib.h>

namespace {

QMutex g_handlerMutex;
QSet<Display *> g_ownDisplays;
XErrorHandler g_previousHandler = nullptr;
XIOErrorHandler g_previousIOHandler = nullptr;
bool g_handlersInstalled = false;

int onXError(Display *display, XErrorEvent *error)
{
    XErrorHandler previous = nullptr;
    {
        // The lock covers the lookup only. The earlier handler runs without it, so it may itself
        // adopt or release a connection without a deadlock.
        QMutexLocker lock(&g_handlerMutex);
        if (g_ownDisplays.contains(display))
            return 0;
        previous = g_previousHandler;
    }
    return previous ? previous(display, error) : 0;
}

int onXIOError(Display *display)
{
    XIOErrorHandler previous = nullptr;
    {
        QMutexLocker lock(&g_handlerMutex);
        if (g_ownDisplays.contains(display))
            return 0;
        previous = g_previousIOHandler;
    }
    return previous ? previous(display) : 0;
}

} // namespace

void X11OwnConnection::adopt(Display *display)
{
    QMutexLocker lock(&g_handlerMutex);
    g_ownDisplays.insert(display);
    if (!g_handlersInstalled) {
        g_handlersInstalled = true;
        const XErrorHandler previous = XSetErrorHandler(onXError);
        // Our own handler is not kept as the earlier one, or passing an error on would call itself
        // without end.
        if (previous != onXError)
            g_previousHandler = previous;
        const XIOErrorHandler previousIO = XSetIOErrorHandler(onXIOError);
        if (previousIO != onXIOError)
            g_previousIOHandler = previousIO;
    }
}

void X11OwnConnection::release(Display *display)
{
    QMutexLocker lock(&g_handlerMutex);
    g_ownDisplays.remove(display);
}
