#include "InputState.h"

namespace {
InputState *g_instance = nullptr;
}

InputState *InputState::shared()
{
    Q_ASSERT_X(g_instance, "InputState::shared", "the application installs its instance at launch");
    return g_instance;
}

void InputState::setShared(InputState *instance)
{
    g_instance = instance;
}
