#pragma once

#include "calendar/AppleCalendarBridge.h"

#include <QJSEngine>
#include <QQmlEngine>

// The calendar and reminders bridge as a QML singleton under its own name, owned by C++.
struct AppleCalendarBridgeForeign
{
    Q_GADGET
    QML_FOREIGN(AppleCalendarBridge)
    QML_NAMED_ELEMENT(AppleCalendarBridge)
    QML_SINGLETON
public:
    static AppleCalendarBridge *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = AppleCalendarBridge::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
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
