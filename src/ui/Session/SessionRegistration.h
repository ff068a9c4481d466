#pragma once

#include "session/AppCommands.h"
#include "session/MeboAppStateManager.h"
#include "shield/CheckInWindowManager.h"

#include <QJSEngine>
#include <QQmlEngine>

// The session services as QML singletons under their own names, owned by C++.
struct MeboAppStateManagerForeign
{
    Q_GADGET
    QML_FOREIGN(MeboAppStateManager)
    QML_NAMED_ELEMENT(MeboAppStateManager)
    QML_SINGLETON
public:
    static MeboAppStateManager *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = MeboAppStateManager::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};

struct AppCommandsForeign
{
    Q_GADGET
    QML_FOREIGN(AppCommands)
    QML_NAMED_ELEMENT(AppCommands)
    QML_SINGLETON
public:
    static AppCommands *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = AppCommands::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};

struct CheckInWindowManagerForeign
{
    Q_GADGET
    QML_FOREIGN(CheckInWindowManager)
    QML_NAMED_ELEMENT(CheckInWindowManager)
    QML_SINGLETON
public:
    static CheckInWindowManager *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = CheckInWindowManager::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};

#include "session/WindowTitleBar.h"

struct WindowTitleBarForeign
{
    Q_GADGET
    QML_FOREIGN(WindowTitleBar)
    QML_NAMED_ELEMENT(WindowTitleBar)
    QML_SINGLETON
public:
    static WindowTitleBar *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = WindowTitleBar::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};
