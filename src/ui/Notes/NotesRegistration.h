#pragma once

#include "notes/AppleNotesListModel.h"
#include "notes/AppleNotesService.h"
#include "notes/NotesColumnModel.h"
#include "notes/ReminderEditorModel.h"
#include "notes/RemindersColumnModel.h"

#include <QJSEngine>
#include <QQmlEngine>

// The notes page's models: each view makes its own and they go with the page.
struct NotesColumnModelForeign
{
    Q_GADGET
    QML_FOREIGN(NotesColumnModel)
    QML_NAMED_ELEMENT(NotesColumnModel)
};

struct RemindersColumnModelForeign
{
    Q_GADGET
    QML_FOREIGN(RemindersColumnModel)
    QML_NAMED_ELEMENT(RemindersColumnModel)
};

struct ReminderEditorModelForeign
{
    Q_GADGET
    QML_FOREIGN(ReminderEditorModel)
    QML_NAMED_ELEMENT(ReminderEditorModel)
};

struct AppleNotesListModelForeign
{
    Q_GADGET
    QML_FOREIGN(AppleNotesListModel)
    QML_NAMED_ELEMENT(AppleNotesListModel)
};

// The notes-app service as a QML singleton under its own name, owned by C++.
struct AppleNotesServiceForeign
{
    Q_GADGET
    QML_FOREIGN(AppleNotesService)
    QML_NAMED_ELEMENT(AppleNotesService)
    QML_SINGLETON
public:
    static AppleNotesService *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = AppleNotesService::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};
