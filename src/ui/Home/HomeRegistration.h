#pragma once

#include "home/AuthGateModel.h"
#include "signin/AgeGate.h"
#include "settings/AdminManager.h"

#include <QJSEngine>
#include <QQmlEngine>

// The main window's gate and the services its shell reads, as QML singletons owned by C++.
struct AuthGateModelForeign
{
    Q_GADGET
    QML_FOREIGN(AuthGateModel)
    QML_NAMED_ELEMENT(AuthGateModel)
    QML_SINGLETON
public:
    static AuthGateModel *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = AuthGateModel::shared();
        if (!s) {
            // A view shown without the process wiring (tests, previews) still gets a gate.
            s = new AuthGateModel(AuthManager::shared(), AgeGate::shared());
            AuthGateModel::setShared(s);
            s->start();
        }
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};

struct AdminManagerForeign
{
    Q_GADGET
    QML_FOREIGN(AdminManager)
    QML_NAMED_ELEMENT(AdminManager)
    QML_SINGLETON
public:
    static AdminManager *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = AdminManager::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};

#include "home/MainShellModel.h"
#include "home/ProfileCardModel.h"
#include "home/SidebarModel.h"
#include "home/SidebarRailModel.h"

// View models each view makes for itself over the shared services.
struct MainShellModelForeign
{
    Q_GADGET
    QML_FOREIGN(MainShellModel)
    QML_NAMED_ELEMENT(MainShellModel)
};

struct SidebarModelForeign
{
    Q_GADGET
    QML_FOREIGN(SidebarModel)
    QML_NAMED_ELEMENT(SidebarModel)
};

struct SidebarRailModelForeign
{
    Q_GADGET
    QML_FOREIGN(SidebarRailModel)
    QML_NAMED_ELEMENT(SidebarRailModel)
};

struct ProfileCardModelForeign
{
    Q_GADGET
    QML_FOREIGN(ProfileCardModel)
    QML_NAMED_ELEMENT(ProfileCardModel)
};

#include "home/SessionIntroModel.h"

struct SessionIntroModelForeign
{
    Q_GADGET
    QML_FOREIGN(SessionIntroModel)
    QML_NAMED_ELEMENT(SessionIntroModel)
};

#include "home/DailySummaryModel.h"
#include "home/DashboardModel.h"
#include "home/ReceiptIntroModel.h"
#include "home/SimpleHomeModel.h"

struct DashboardModelForeign
{
    Q_GADGET
    QML_FOREIGN(DashboardModel)
    QML_NAMED_ELEMENT(DashboardModel)
};

struct SimpleHomeModelForeign
{
    Q_GADGET
    QML_FOREIGN(SimpleHomeModel)
    QML_NAMED_ELEMENT(SimpleHomeModel)
};

struct DailySummaryModelForeign
{
    Q_GADGET
    QML_FOREIGN(DailySummaryModel)
    QML_NAMED_ELEMENT(DailySummaryModel)
};

struct ReceiptIntroModelForeign
{
    Q_GADGET
    QML_FOREIGN(ReceiptIntroModel)
    QML_NAMED_ELEMENT(ReceiptIntroModel)
};

#include "home/StageSpring.h"

struct StageSpringForeign
{
    Q_GADGET
    QML_FOREIGN(StageSpring)
    QML_NAMED_ELEMENT(StageSpring)
};
