#include "ScriptRunner.h"

namespace {
ScriptRunner *g_instance = nullptr;
}

ScriptRunner *ScriptRunner::shared()
{
    static ScriptRunner unavailable;
    return g_instance ? g_instance : &unavailable;
}

void ScriptRunner::setShared(ScriptRunner *instance)
{
    g_instance = instance;
}
