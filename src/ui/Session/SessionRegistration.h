#pragma once

#include "SharedSingleton.h"
#include "session/AppCommands.h"
#include "session/MeboAppStateManager.h"
#include "shield/CheckInWindowManager.h"

#include <QQmlEngine>

// The session services as QML singletons under their own names, owned by C++.
struct MeboAppStateManagerForeign : SharedSingleton<MeboAppStateManager>
{
    Q_GADGET
    QML_FOREIGN(MeboAppStateManager)
    QML_NAMED_ELEMENT(MeboAppStateManager)
    QML_SINGLETON
};

struct AppCommandsForeign : SharedSingleton<AppCommands>
{
    Q_GADGET
    QML_FOREIGN(AppCommands)
    QML_NAMED_ELEMENT(AppCommands)
    QML_SINGLETON
};

struct CheckInWindowManagerForeign : SharedSingleton<CheckInWindowManager>
{
    Q_GADGET
    QML_FOREIGN(CheckInWindowManager)
    QML_NAMED_ELEMENT(CheckInWindowManager)
    QML_SINGLETON
};

#include "session/WindowTitleBar.h"

struct WindowTitleBarForeign : SharedSingleton<WindowTitleBar>
{
    Q_GADGET
    QML_FOREIGN(WindowTitleBar)
    QML_NAMED_ELEMENT(WindowTitleBar)
    QML_SINGLETON
};
