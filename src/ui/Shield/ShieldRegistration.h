#pragma once

#include "shield/AppBlockingManager.h"
#include "shield/FocusModeManager.h"

#include <QJSEngine>
#include <QQmlEngine>

// The Shield's services as QML singletons under their own names, owned by C++.
struct AppBlockingManagerForeign
{
    Q_GADGET
    QML_FOREIGN(AppBlockingManager)
    QML_NAMED_ELEMENT(AppBlockingManager)
    QML_SINGLETON
public:
    static AppBlockingManager *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = AppBlockingManager::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};

struct FocusModeManagerForeign
{
    Q_GADGET
    QML_FOREIGN(FocusModeManager)
    QML_NAMED_ELEMENT(FocusModeManager)
    QML_SINGLETON
public:
    static FocusModeManager *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = FocusModeManager::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};
