#include "AppQuit.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace AppQuit {

namespace {
bool g_allowed = false;
Reason g_reason = Reason::ordinary;
std::function<void()> g_handler;
} // namespace

bool isAllowed()
{
    return g_allowed;
}

Reason reason()
{
    return g_reason;
}

void allow()
{
    g_allowed = true;
}

void allowFor(Reason r)
{
    g_allowed = true;
    if (r != Reason::ordinary)
        g_reason = r;
}

void withdrawOrdinary()
{
    if (g_reason == Reason::ordinary)
        g_allowed = false;
}

void requestTerminate()
{
    if (g_handler) {
        g_handler();
        return;
    }
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

void setTerminateHandler(std::function<void()> handler)
{
    g_handler = std::move(handler);
}

void resetForTesting()
{
    g_allowed = false;
    g_reason = Reason::ordinary;
    g_handler = nullptr;
}

} // namespace AppQuit
