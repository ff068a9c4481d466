#pragma once

#include "SharedSingleton.h"
#include "account/AccountService.h"
#include "account/AgeGate.h"
#include "ai/AITaskFormatter.h"
#include "assistant/ElevenLabsVoice.h"
#include "assistant/VoiceAssistant.h"
#include "foundation/Preferences.h"
#include "foundation/SaveNotice.h"
#include "platform/EventStore.h"
#include "platform/Notifier.h"
#include "platform/ScriptRunner.h"
#include "platform/Worker.h"
#include "platform/Workspace.h"
#include "screentime/LaunchAtLogin.h"
#include "screentime/NowPlayingService.h"
#include "screentime/ScreenUsageTracker.h"
#include "session/MeboAppStateManager.h"
#include "settings/AIKeyCardModel.h"
#include "settings/AccountSecurityCardModel.h"
#include "settings/AppUpdater.h"
#include "settings/AssistantVoiceCardModel.h"
#include "settings/BrowserBridgeSetup.h"
#include "settings/FeedbackManager.h"
#include "settings/FeedbackSheetModel.h"
#include "settings/LaunchAtLoginCardModel.h"
#include "settings/LocalDataCardModel.h"
#include "settings/OtherMediaCardModel.h"
#include "settings/PermissionsCardModel.h"
#include "settings/PickerRows.h"
#include "settings/UpdateViewModel.h"

#include <QDesktopServices>
#include <QQmlEngine>
#include <QUrl>

// The settings services as QML singletons owned by C++, and the cards' view models.

struct AppUpdaterForeign : SharedSingleton<AppUpdater>
{
    Q_GADGET
    QML_FOREIGN(AppUpdater)
    QML_NAMED_ELEMENT(AppUpdater)
    QML_SINGLETON
};

struct FeedbackManagerForeign : SharedSingleton<FeedbackManager>
{
    Q_GADGET
    QML_FOREIGN(FeedbackManager)
    QML_NAMED_ELEMENT(FeedbackManager)
    QML_SINGLETON
};

struct VoiceAssistantForeign : SharedSingleton<VoiceAssistant>
{
    Q_GADGET
    QML_FOREIGN(VoiceAssistant)
    QML_NAMED_ELEMENT(VoiceAssistant)
    QML_SINGLETON
};

struct ElevenLabsVoiceForeign : SharedSingleton<ElevenLabsVoice>
{
    Q_GADGET
    QML_FOREIGN(ElevenLabsVoice)
    QML_NAMED_ELEMENT(ElevenLabsVoice)
    QML_SINGLETON
};

// The views' models over the app's services.
class UpdateViewViewModel : public UpdateViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(UpdateViewModel)
public:
    explicit UpdateViewViewModel(QObject *parent = nullptr) : UpdateViewModel(AppUpdater::shared(), parent) {}
};

class FeedbackSheetViewModel : public FeedbackSheetModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FeedbackSheetModel)
public:
    explicit FeedbackSheetViewModel(QObject *parent = nullptr)
        : FeedbackSheetModel(FeedbackSheetModel::Services{FeedbackManager::shared(),
                                                          Preferences::standard(),
                                                          {},
                                                          AccountService::shared()},
                             parent)
    {}
};

class AIKeyCardViewModel : public AIKeyCardModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AIKeyCardModel)
public:
    explicit AIKeyCardViewModel(QObject *parent = nullptr) : AIKeyCardModel(AITaskFormatter::shared(), AgeGate::shared(), parent)
    {}
};

class AssistantVoiceCardViewModel : public AssistantVoiceCardModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AssistantVoiceCardModel)
public:
    explicit AssistantVoiceCardViewModel(QObject *parent = nullptr)
        : AssistantVoiceCardModel(ElevenLabsVoice::shared(), VoiceAssistant::shared(), parent)
    {}
};

class LocalDataCardViewModel : public LocalDataCardModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LocalDataCardModel)
public:
    explicit LocalDataCardViewModel(QObject *parent = nullptr)
        : LocalDataCardModel(AccountService::shared(), ScreenUsageTracker::shared(), Preferences::standard(), {}, parent)
    {}
};

class PermissionsCardViewModel : public PermissionsCardModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PermissionsCardModel)
public:
    explicit PermissionsCardViewModel(QObject *parent = nullptr)
        : PermissionsCardModel({Workspace::shared(), EventStore::shared(), Notifier::shared(), ScriptRunner::shared()},
                               Worker::background(), {}, parent)
    {}
};

class AccountSecurityCardViewModel : public AccountSecurityCardModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AccountSecurityCardModel)
public:
    explicit AccountSecurityCardViewModel(QObject *parent = nullptr)
        : AccountSecurityCardModel(AccountService::shared(), MeboAppStateManager::shared(), SaveNotice::shared(), parent)
    {}
};

struct PickerRowsForeign
{
    Q_GADGET
    QML_FOREIGN(PickerRows)
    QML_NAMED_ELEMENT(PickerRows)
};

class LaunchAtLoginCardViewModel : public LaunchAtLoginCardModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LaunchAtLoginCardModel)
public:
    explicit LaunchAtLoginCardViewModel(QObject *parent = nullptr) : LaunchAtLoginCardModel(LaunchAtLogin::shared(), parent) {}
};

class OtherMediaCardViewModel : public OtherMediaCardModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(OtherMediaCardModel)
public:
    explicit OtherMediaCardViewModel(QObject *parent = nullptr)
        : OtherMediaCardModel(NowPlayingService::shared(), Workspace::shared(), ScriptRunner::shared(), parent)
    {}
};

// The browser set-up sheet's rows over this user's folders and installed entries; a folder to
// load unpacked opens in the desktop's file manager.
class BrowserBridgeSetupViewModel : public BrowserBridgeSetup
{
    Q_OBJECT
    QML_NAMED_ELEMENT(BrowserBridgeSetup)
public:
    explicit BrowserBridgeSetupViewModel(QObject *parent = nullptr)
        : BrowserBridgeSetup(
              paths(), &Worker::background(), [](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); },
              [](const QString &browser) { return ScriptRunner::shared()->automationPermission(browser, true, true) == 0; },
              ScriptRunner::shared()->connectionNotices(), parent)
    {}

private:
    static BrowserBridgeFiles::Paths paths()
    {
        BrowserBridgeFiles::Paths p = BrowserBridgeFiles::Paths::standard();
        p.applicationFolders = Workspace::shared()->applicationFolders();
        return p;
    }
};
