#include "LoginItem.h"

namespace {
LoginItem *g_instance = nullptr;
}

LoginItem *LoginItem::shared()
{
    static LoginItem unavailable;
    return g_instance ? g_instance : &unavailable;
}

void LoginItem::setShared(LoginItem *instance)
{
    g_instance = instance;
}
