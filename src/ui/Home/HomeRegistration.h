/*
 * Makes C++ objects reachable from QML in three ways. Process-wide services become singletons
 * through foreign structs, models are subclassed so that a view can create its own, and a few
 * types are registered as they are. QML can only create an element from a constructor that needs
 * no arguments, so each subclass passes the shared services to its base and takes over the base's
 * name in QML. The services are looked up when the model is constructed, so they must be set up
 * before the view loads.
 */
#pragma once

#include "SharedSingleton.h"
#include "account/AccountService.h"
#include "account/AgeGate.h"
#include "coursework/CanvasAPIManager.h"
#include "design/MotionPreference.h"
#include "foundation/Clock.h"
#include "foundation/Preferences.h"
#include "foundation/SaveNotice.h"
#include "foundation/WebScheduler.h"
#include "habits/HabitStore.h"
#include "home/AuthGateModel.h"
#include "screentime/NowPlayingService.h"
#include "session/MeboAppStateManager.h"
#include "admin/AdminManager.h"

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
    // QML calls this once per engine, when the singleton is first used there. A gate that already
    // exists is returned as it is and not started again, so a second engine gets the same object.
    static AuthGateModel *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = AuthGateModel::shared();
        if (!s) {
            // A view shown without the process wiring (tests, previews) still gets a gate.
            s = new AuthGateModel(AccountService::shared(), AgeGate::shared());
            // Published before start(), so that code reached from start() which asks for shared()
            // finds this gate instead of making or missing one.
            AuthGateModel::setShared(s);
            s->start();
        }
        // An engine takes ownership of what a singleton's factory returns and would delete it on
        // teardown, while shared() still hands it out to C++ and to other engines.
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};

// Declares no create() itself; the factory comes from the base, unlike the gate above, which needs
// a fallback.
struct SaveNoticeForeign : SharedSingleton<SaveNotice>
{
    Q_GADGET
    QML_FOREIGN(SaveNotice)
    QML_NAMED_ELEMENT(SaveNotice)
    QML_SINGLETON
};

struct AdminManagerForeign : SharedSingleton<AdminManager>
{
    Q_GADGET
    QML_FOREIGN(AdminManager)
    QML_NAMED_ELEMENT(AdminManager)
    QML_SINGLETON
};

#include "home/MainShellModel.h"
#include "home/ProfileCardModel.h"
#include "home/SidebarModel.h"
#include "home/SidebarRailModel.h"

// View models each view makes for itself over the shared services.
class MainShellViewModel : public MainShellModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MainShellModel)
public:
    // The parent is optional because QML constructs the element without one and sets it
    // afterwards. It owns only this model, not the services passed beside it.
    explicit MainShellViewModel(QObject *parent = nullptr)
        : MainShellModel(MeboAppStateManager::shared(), AdminManager::shared(), Preferences::standard(),
                         MotionPreference::shared(), WebScheduler::system(), parent)
    {}
};

class SidebarViewModel : public SidebarModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SidebarModel)
public:
    explicit SidebarViewModel(QObject *parent = nullptr)
        : SidebarModel(MeboAppStateManager::shared(), AdminManager::shared(), parent)
    {}
};

class SidebarRailViewModel : public SidebarRailModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SidebarRailModel)
public:
    explicit SidebarRailViewModel(QObject *parent = nullptr) : SidebarRailModel(MeboAppStateManager::shared(), parent) {}
};

class ProfileCardViewModel : public ProfileCardModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ProfileCardModel)
public:
    explicit ProfileCardViewModel(QObject *parent = nullptr)
        : ProfileCardModel(MeboAppStateManager::shared(), NowPlayingService::shared(), parent)
    {}
};

#include "home/SessionIntroModel.h"

class SessionIntroViewModel : public SessionIntroModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SessionIntroModel)
public:
    explicit SessionIntroViewModel(QObject *parent = nullptr)
        : SessionIntroModel(MeboAppStateManager::shared(), WebScheduler::system(), parent)
    {}
};

#include "home/DailySummaryModel.h"
#include "home/DashboardModel.h"
#include "home/ReceiptIntroModel.h"
#include "home/SimpleHomeModel.h"

class DashboardViewModel : public DashboardModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DashboardModel)
public:
    explicit DashboardViewModel(QObject *parent = nullptr)
        : DashboardModel(MeboAppStateManager::shared(), HabitStore::shared(), AccountService::shared(), Clock::system(), parent)
    {}
};

// QML may name this type and read its properties, but declaring one as an element fails with the
// message below.
struct DashboardAnnotationsModelForeign
{
    Q_GADGET
    QML_FOREIGN(DashboardAnnotationsModel)
    QML_NAMED_ELEMENT(DashboardAnnotationsModel)
    QML_UNCREATABLE("Belongs to DashboardModel.")
};

class SimpleHomeViewModel : public SimpleHomeModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SimpleHomeModel)
public:
    explicit SimpleHomeViewModel(QObject *parent = nullptr)
        : SimpleHomeModel(MeboAppStateManager::shared(), HabitStore::shared(), CanvasAPIManager::shared(),
                          MotionPreference::shared(), Clock::system(), parent)
    {}
};

class DailySummaryViewModel : public DailySummaryModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DailySummaryModel)
public:
    explicit DailySummaryViewModel(QObject *parent = nullptr)
        : DailySummaryModel(MeboAppStateManager::shared(), HabitStore::shared(), CanvasAPIManager::shared(), Clock::system(), parent)
    {}
};

// No subclass is needed here: with no services to pass in, QML default-constructs the type itself,
// one per declaration.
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
