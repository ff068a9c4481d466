#pragma once

#include "admin/AdminConsoleModel.h"
#include "admin/AdminManager.h"
#include "admin/AdminOverviewModel.h"
#include "admin/AdminSnapshot.h"
#include "admin/AdminTone.h"
#include "foundation/Preferences.h"
#include "foundation/WebScheduler.h"
#include "session/MeboAppStateManager.h"

#include <QGuiApplication>
#include <QQmlEngine>

// The console's state as the console view makes it: the app's admin service and snapshot, the
// shared preferences, the event loop's timers, and whether Sarvel is the application in front.
// It lives as long as the view: closing the console ends its refresh loop.
class AdminConsoleViewModel : public AdminConsoleModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AdminConsoleModel)
public:
    explicit AdminConsoleViewModel(QObject *parent = nullptr)
        : AdminConsoleModel({AdminManager::shared(), AdminSnapshot::shared(), Preferences::standard(), WebScheduler::system(),
                             [] { MeboAppStateManager::shared()->setSelectedTab(QStringLiteral("dashboard")); }},
                            parent)
    {
        setApplicationActive(QGuiApplication::applicationState() == Qt::ApplicationActive);
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { setApplicationActive(state == Qt::ApplicationActive); });
    }
};

// The Overview page's figures over the app's snapshot.
class AdminOverviewViewModel : public AdminOverviewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AdminOverviewModel)
public:
    explicit AdminOverviewViewModel(QObject *parent = nullptr) : AdminOverviewModel(AdminSnapshot::shared(), parent) {}
};

// The console's tones, which its view models hand the views as ints.
namespace AdminToneForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(AdminTone)
QML_NAMED_ELEMENT(AdminTone)
} // namespace AdminToneForeign
