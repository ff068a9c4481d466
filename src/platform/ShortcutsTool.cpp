#include "ShortcutsTool.h"

namespace {
ShortcutsTool *g_instance = nullptr;
}

ShortcutsTool *ShortcutsTool::shared()
{
    static ShortcutsTool unavailable;
    return g_instance ? g_instance : &unavailable;
}

void ShortcutsTool::setShared(ShortcutsTool *instance)
{
    g_instance = instance;
}
