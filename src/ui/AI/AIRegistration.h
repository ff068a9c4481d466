#pragma once

#include "SharedSingleton.h"
#include "account/AgeGate.h"
#include "ai/AIDigestPanelModel.h"
#include "ai/AIDigestStore.h"
#include "ai/AITaskFormatter.h"
#include "calendar/AppleCalendarBridge.h"
#include "coursework/CanvasAPIManager.h"
#include "foundation/Clock.h"
#include "session/MeboAppStateManager.h"

#include <QQmlEngine>

// The AI client, the digest store and the age gate as QML singletons owned by C++, and the
// digest panel's view model as a creatable type.
struct AITaskFormatterForeign : SharedSingleton<AITaskFormatter>
{
    Q_GADGET
    QML_FOREIGN(AITaskFormatter)
    QML_NAMED_ELEMENT(AITaskFormatter)
    QML_SINGLETON
};

struct AgeGateForeign : SharedSingleton<AgeGate>
{
    Q_GADGET
    QML_FOREIGN(AgeGate)
    QML_NAMED_ELEMENT(AgeGate)
    QML_SINGLETON
};

// The digest panel as the view makes it: the app's AI client and store, reading the app's calendar and coursework.
class AIDigestPanelViewModel : public AIDigestPanelModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AIDigestPanelModel)
public:
    explicit AIDigestPanelViewModel(QObject *parent = nullptr)
        : AIDigestPanelModel(AITaskFormatter::shared(), AIDigestStore::shared(), Clock::system(), parent)
    {
        Sources s;
        s.openReminders = [] { return AppleCalendarBridge::shared()->openReminders(); };
        s.assignments = [] { return CanvasAPIManager::shared()->assignments(); };
        s.upcomingEvents = [] { return AppleCalendarBridge::shared()->upcomingEvents(); };
        s.selectTab = [](const QString &tab) { MeboAppStateManager::shared()->setSelectedTab(tab); };
        setSources(s);
    }
};

struct AIDigestBlockModelForeign
{
    Q_GADGET
    QML_FOREIGN(AIDigestBlockModel)
    QML_NAMED_ELEMENT(AIDigestBlockModel)
    QML_UNCREATABLE("The blocks belong to a digest panel.")
};
