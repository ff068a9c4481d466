#pragma once

#include "assistant/AssistantHistoryPanelModel.h"
#include "assistant/VoiceAssistant.h"
#include "foundation/Clock.h"

#include <QQmlEngine>

// The history panel's model as the panel makes it: the app's store and assistant, the wall
// clock and the user's time zone. It goes with the panel.
class AssistantHistoryPanelViewModel : public AssistantHistoryPanelModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AssistantHistoryPanelModel)
public:
    explicit AssistantHistoryPanelViewModel(QObject *parent = nullptr)
        : AssistantHistoryPanelModel(Services{AssistantHistoryStore::shared(), VoiceAssistant::shared(), Clock::system(), {}},
                                     parent)
    {}
};
