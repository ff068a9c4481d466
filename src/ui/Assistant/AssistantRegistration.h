#pragma once

#include "account/AgeGate.h"
#include "ai/AITaskFormatter.h"
#include "assistant/AssistantOptionsModel.h"
#include "assistant/AssistantPageModel.h"
#include "assistant/ElevenLabsVoice.h"
#include "assistant/VoiceAssistant.h"
#include "calendar/AppleCalendarBridge.h"
#include "design/MotionPreference.h"
#include "platform/InputState.h"
#include "session/MeboAppStateManager.h"

#include <QQmlEngine>

// The assistant page's models over the app's services.

struct AssistantConversationModelForeign
{
    Q_GADGET
    QML_FOREIGN(AssistantConversationModel)
    QML_ANONYMOUS
};

class AssistantPageViewModel : public AssistantPageModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AssistantPageModel)
public:
    explicit AssistantPageViewModel(QObject *parent = nullptr)
        : AssistantPageModel({VoiceAssistant::shared(), AITaskFormatter::shared(), MeboAppStateManager::shared(),
                              InputState::shared(), MotionPreference::shared(), AgeGate::shared()},
                             parent)
    {}
};

class AssistantOptionsViewModel : public AssistantOptionsModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AssistantOptionsModel)
public:
    explicit AssistantOptionsViewModel(QObject *parent = nullptr)
        : AssistantOptionsModel({VoiceAssistant::shared(), AppleCalendarBridge::shared(), ElevenLabsVoice::shared()}, parent)
    {}
};
