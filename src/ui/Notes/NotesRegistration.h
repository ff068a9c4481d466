#pragma once

#include "SharedSingleton.h"
#include "account/AgeGate.h"
#include "ai/AITaskFormatter.h"
#include "calendar/AppleCalendarBridge.h"
#include "foundation/Clock.h"
#include "notes/AppleNotesListModel.h"
#include "notes/AppleNotesService.h"
#include "notes/NotesColumnModel.h"
#include "notes/ReminderEditorModel.h"
#include "notes/RemindersColumnModel.h"
#include "session/MeboAppStateManager.h"

#include <QQmlEngine>

// The notes page's models: each view makes its own and they go with the page.
class NotesColumnViewModel : public NotesColumnModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(NotesColumnModel)
public:
    explicit NotesColumnViewModel(QObject *parent = nullptr)
        : NotesColumnModel(MeboAppStateManager::shared(), Clock::system(), parent)
    {}
};

// The reminders column's model as the view makes it: the shared bridge, with the digest panel
// following the shared AI client and age gate.
class RemindersColumnViewModel : public RemindersColumnModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(RemindersColumnModel)
public:
    explicit RemindersColumnViewModel(QObject *parent = nullptr)
        : RemindersColumnModel(AppleCalendarBridge::shared(), Clock::system(), parent)
    {
        setAI(AITaskFormatter::shared(), AgeGate::shared());
    }
};

class ReminderEditorViewModel : public ReminderEditorModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ReminderEditorModel)
public:
    explicit ReminderEditorViewModel(QObject *parent = nullptr) : ReminderEditorModel(AppleCalendarBridge::shared(), parent) {}
};

class AppleNotesListViewModel : public AppleNotesListModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppleNotesListModel)
public:
    explicit AppleNotesListViewModel(QObject *parent = nullptr)
        : AppleNotesListModel(AppleNotesService::shared(), Clock::system(), parent)
    {}
};

// The notes-app service as a QML singleton under its own name, owned by C++.
struct AppleNotesServiceForeign : SharedSingleton<AppleNotesService>
{
    Q_GADGET
    QML_FOREIGN(AppleNotesService)
    QML_NAMED_ELEMENT(AppleNotesService)
    QML_SINGLETON
};
