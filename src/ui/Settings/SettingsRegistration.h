#pragma once

#include "assistant/ElevenLabsVoice.h"
#include "assistant/VoiceAssistant.h"
#include "settings/AIKeyCardModel.h"
#include "settings/AccountSecurityCardModel.h"
#include "settings/AppUpdater.h"
#include "settings/AssistantVoiceCardModel.h"
#include "settings/FeedbackManager.h"
#include "settings/FeedbackSheetModel.h"
#include "settings/LaunchAtLoginCardModel.h"
#include "settings/LocalDataCardModel.h"
#include "settings/OtherMediaCardModel.h"
#include "settings/PickerRows.h"
#include "settings/PermissionsCardModel.h"
#include "settings/UpdateViewModel.h"

#include <QJSEngine>
#include <QQmlEngine>

// The settings services as QML singletons owned by C++, and the cards' view models.

struct AppUpdaterForeign
{
    Q_GADGET
    QML_FOREIGN(AppUpdater)
    QML_NAMED_ELEMENT(AppUpdater)
    QML_SINGLETON
public:
    static AppUpdater *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = AppUpdater::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};

struct FeedbackManagerForeign
{
    Q_GADGET
    QML_FOREIGN(FeedbackManager)
    QML_NAMED_ELEMENT(FeedbackManager)
    QML_SINGLETON
public:
    static FeedbackManager *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = FeedbackManager::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};

struct VoiceAssistantForeign
{
    Q_GADGET
    QML_FOREIGN(VoiceAssistant)
    QML_NAMED_ELEMENT(VoiceAssistant)
    QML_SINGLETON
public:
    static VoiceAssistant *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = VoiceAssistant::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};

struct ElevenLabsVoiceForeign
{
    Q_GADGET
    QML_FOREIGN(ElevenLabsVoice)
    QML_NAMED_ELEMENT(ElevenLabsVoice)
    QML_SINGLETON
public:
    static ElevenLabsVoice *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = ElevenLabsVoice::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};

struct UpdateViewModelForeign
{
    Q_GADGET
    QML_FOREIGN(UpdateViewModel)
    QML_NAMED_ELEMENT(UpdateViewModel)
};

struct FeedbackSheetModelForeign
{
    Q_GADGET
    QML_FOREIGN(FeedbackSheetModel)
    QML_NAMED_ELEMENT(FeedbackSheetModel)
};

struct AIKeyCardModelForeign
{
    Q_GADGET
    QML_FOREIGN(AIKeyCardModel)
    QML_NAMED_ELEMENT(AIKeyCardModel)
};

struct AssistantVoiceCardModelForeign
{
    Q_GADGET
    QML_FOREIGN(AssistantVoiceCardModel)
    QML_NAMED_ELEMENT(AssistantVoiceCardModel)
};

struct LocalDataCardModelForeign
{
    Q_GADGET
    QML_FOREIGN(LocalDataCardModel)
    QML_NAMED_ELEMENT(LocalDataCardModel)
};

struct PermissionsCardModelForeign
{
    Q_GADGET
    QML_FOREIGN(PermissionsCardModel)
    QML_NAMED_ELEMENT(PermissionsCardModel)
};

struct AccountSecurityCardModelForeign
{
    Q_GADGET
    QML_FOREIGN(AccountSecurityCardModel)
    QML_NAMED_ELEMENT(AccountSecurityCardModel)
};

struct PickerRowsForeign
{
    Q_GADGET
    QML_FOREIGN(PickerRows)
    QML_NAMED_ELEMENT(PickerRows)
};

struct LaunchAtLoginCardModelForeign
{
    Q_GADGET
    QML_FOREIGN(LaunchAtLoginCardModel)
    QML_NAMED_ELEMENT(LaunchAtLoginCardModel)
};

struct OtherMediaCardModelForeign
{
    Q_GADGET
    QML_FOREIGN(OtherMediaCardModel)
    QML_NAMED_ELEMENT(OtherMediaCardModel)
};
