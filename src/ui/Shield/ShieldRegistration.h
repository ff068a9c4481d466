#pragma once

#include "SharedSingleton.h"
#include "shield/AppBlockingManager.h"
#include "shield/FocusModeManager.h"

#include <QQmlEngine>

// The Shield's services as QML singletons under their own names, owned by C++.
struct AppBlockingManagerForeign : SharedSingleton<AppBlockingManager>
{
    Q_GADGET
    QML_FOREIGN(AppBlockingManager)
    QML_NAMED_ELEMENT(AppBlockingManager)
    QML_SINGLETON
};

struct FocusModeManagerForeign : SharedSingleton<FocusModeManager>
{
    Q_GADGET
    QML_FOREIGN(FocusModeManager)
    QML_NAMED_ELEMENT(FocusModeManager)
    QML_SINGLETON
};
