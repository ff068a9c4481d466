#include "WebAuthSession.h"

namespace {
WebAuthSession *g_instance = nullptr;
}

WebAuthSession *WebAuthSession::shared()
{
    static WebAuthSession unavailable;
    return g_instance ? g_instance : &unavailable;
}

void WebAuthSession::setShared(WebAuthSession *instance)
{
    g_instance = instance;
}
