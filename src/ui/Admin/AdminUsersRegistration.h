#pragma once

#include "account/AccountService.h"
#include "admin/AdminConsoleModel.h"
#include "admin/AdminManager.h"
#include "admin/AdminSettingsPageModel.h"
#include "admin/AdminSnapshot.h"
#include "admin/AdminUserDetailModel.h"
#include "admin/AdminUsersPageModel.h"
#include "foundation/Clock.h"
#include "foundation/Preferences.h"

#include <QQmlEngine>

// The Users page's view model over the app's snapshot; its detail panel bans and unbans through
// the account service and refreshes the app's overview.
class AdminUsersPageViewModel : public AdminUsersPageModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AdminUsersPageModel)
public:
    explicit AdminUsersPageViewModel(QObject *parent = nullptr)
        : AdminUsersPageModel({AdminSnapshot::shared(), AdminManager::shared(),
                               [](const QString &userID, bool banned, std::function<void(std::optional<QString>)> done) {
                                   AccountService::shared()->adminSetBan(userID, banned, std::move(done));
                               }},
                              parent)
    {}
};

// The Admin Settings page's view model. Its two settings are the console's, kept in the shared
// preferences: a console model of its own over them reads and writes the same keys, and the
// console shown beside it follows every change.
class AdminSettingsPageViewModel : public AdminSettingsPageModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AdminSettingsPageModel)
public:
    explicit AdminSettingsPageViewModel(QObject *parent = nullptr)
        : AdminSettingsPageModel({AdminSnapshot::shared(), settings(), Clock::system()}, parent)
    {
        console()->setParent(this);
    }

private:
    static AdminConsoleModel *settings()
    {
        AdminConsoleModel::Services s;
        s.prefs = Preferences::standard();
        return new AdminConsoleModel(s);
    }
};

struct AdminUsersListModelForeign
{
    Q_GADGET
    QML_FOREIGN(AdminUsersListModel)
    QML_NAMED_ELEMENT(AdminUsersListModel)
    QML_UNCREATABLE("The rows belong to the users page.")
};

struct AdminUserDetailModelForeign
{
    Q_GADGET
    QML_FOREIGN(AdminUserDetailModel)
    QML_NAMED_ELEMENT(AdminUserDetailModel)
    QML_UNCREATABLE("The detail panel belongs to the users page.")
};

struct AdminSaveFileRequestForeign
{
    Q_GADGET
    QML_FOREIGN(AdminSaveFileRequest)
    QML_NAMED_ELEMENT(AdminSaveFileRequest)
    QML_UNCREATABLE("The save dialog's question belongs to the settings page.")
};
