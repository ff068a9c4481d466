#include "InputState.h"
#include "Installed.h"

namespace {
InputState *g_instance = nullptr;
}

InputState *InputState::shared()
{
    return installedInstance(g_instance, "InputState");
}

void InputState::setShared(InputState *instance)
{
    g_instance = instance;
}
