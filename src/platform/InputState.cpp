#include "InputState.h"

namespace {
InputState *g_instance = nullptr;
}

InputState *InputState::shared()
{
    static InputState unavailable;
    return g_instance ? g_instance : &unavailable;
}

void InputState::setShared(InputState *instance)
{
    g_instance = instance;
}
