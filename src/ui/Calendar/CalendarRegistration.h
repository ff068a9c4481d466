#pragma once

#include "ReduceMotion.h"
#include "SharedSingleton.h"
#include "account/AgeGate.h"
#include "ai/AITaskFormatter.h"
#include "calendar/AppleCalendarBridge.h"
#include "calendar/CalendarPageModel.h"
#include "coursework/CanvasAPIManager.h"
#include "foundation/Clock.h"
#include "session/MeboAppStateManager.h"

#include <QQmlEngine>

// The calendar and reminders bridge as a QML singleton under its own name, owned by C++.
struct AppleCalendarBridgeForeign : SharedSingleton<AppleCalendarBridge>
{
    Q_GADGET
    QML_FOREIGN(AppleCalendarBridge)
    QML_NAMED_ELEMENT(AppleCalendarBridge)
    QML_SINGLETON
};

// The records the bridge publishes, readable from QML by their field names.
struct AppleCalendarEventForeign
{
    Q_GADGET
    QML_FOREIGN(AppleCalendarEvent)
    QML_VALUE_TYPE(appleCalendarEvent)
};

struct AppleReminderForeign
{
    Q_GADGET
    QML_FOREIGN(AppleReminder)
    QML_VALUE_TYPE(appleReminder)
};

struct ReminderListForeign
{
    Q_GADGET
    QML_FOREIGN(ReminderList)
    QML_VALUE_TYPE(reminderList)
};

struct ReminderDraftForeign
{
    Q_GADGET
    QML_FOREIGN(ReminderDraft)
    QML_VALUE_TYPE(reminderDraft)
};

// The calendar page's model over the shared services.
class CalendarPageViewModel : public CalendarPageModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CalendarPageModel)
public:
    explicit CalendarPageViewModel(QObject *parent = nullptr) : CalendarPageModel(services(), parent)
    {
        connect(AITaskFormatter::shared(), &AITaskFormatter::isEnabledChanged, this, &CalendarPageModel::aiConditionsChanged);
        connect(AITaskFormatter::shared(), &AITaskFormatter::providerChanged, this, &CalendarPageModel::aiConditionsChanged);
        connect(AgeGate::shared(), &AgeGate::birthChanged, this, &CalendarPageModel::aiConditionsChanged);
    }

private:
    static Services services()
    {
        Services s;
        s.bridge = AppleCalendarBridge::shared();
        s.clock = Clock::system();
        s.canvas = CanvasAPIManager::shared();
        s.usableKey = [] { return AITaskFormatter::shared()->hasUsableKey(); };
        s.meetsAIMinimum = [] { return AgeGate::shared()->meetsAIMinimum(); };
        s.selectTab = [](const QString &tab) { MeboAppStateManager::shared()->setSelectedTab(tab); };
        s.startFocus = [](const QString &goal, int minutes, bool playIntro) {
            MeboAppStateManager::shared()->startFocus(goal, minutes, playIntro);
        };
        s.reduceMotion = &appReducesMotion;
        return s;
    }
};
