#pragma once

#include "Web/WebImageData.h"
#include "coursework/CanvasAPIManager.h"
#include "setup/AssignmentPickerModel.h"
#include "setup/FocusCountdownModel.h"
#include "setup/FocusDialModel.h"
#include "setup/FocusOwnGoalModel.h"
#include "setup/FocusSetupRowModel.h"
#include "setup/FocusSplitDriver.h"
#include "setup/FocusTimerModel.h"
#include "setup/LineupEditorModel.h"
#include "setup/MilestonesModel.h"
#include "setup/SessionProtectionModel.h"
#include "setup/SessionSetupModalModel.h"
#include "setup/SessionSetupModel.h"
#include "setup/WorkspaceLineup.h"
#include "session/MeboAppStateManager.h"
#include "shield/AppBlockingManager.h"
#include "signin/AgeGate.h"

#include <QJSEngine>
#include <QQmlEngine>

// The set-up card's model as the views make it: the shared services and age gate, with logos
// drawn as data URLs for the web page.
class SessionSetupViewModel : public SessionSetupModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SessionSetupModel)
public:
    explicit SessionSetupViewModel(QObject *parent = nullptr) : SessionSetupModel(services(), parent)
    {
        connect(AgeGate::shared(), &AgeGate::birthChanged, this, &SessionSetupModel::rephraseChanged);
    }

private:
    static Services services()
    {
        Services s;
        s.state = MeboAppStateManager::shared();
        s.canvas = CanvasAPIManager::shared();
        s.lineup = WorkspaceLineup::shared();
        s.blocker = AppBlockingManager::shared();
        s.meetsAIMinimum = [] { return AgeGate::shared()->meetsAIMinimum(); };
        s.brandLogo = [](const QString &name) { return BrandLogo::dataURL(name); };
        s.symbolLogo = [](const QString &name) { return SymbolLogo::dataURL(name); };
        return s;
    }
};

struct WorkspaceLineupForeign
{
    Q_GADGET
    QML_FOREIGN(WorkspaceLineup)
    QML_NAMED_ELEMENT(WorkspaceLineup)
    QML_SINGLETON
public:
    static WorkspaceLineup *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = WorkspaceLineup::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};

struct CanvasAPIManagerForeign
{
    Q_GADGET
    QML_FOREIGN(CanvasAPIManager)
    QML_NAMED_ELEMENT(CanvasAPIManager)
    QML_SINGLETON
public:
    static CanvasAPIManager *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = CanvasAPIManager::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};


// The view models of the set-up and focus views, made by the views that show them.
struct AssignmentPickerModelForeign { Q_GADGET QML_FOREIGN(AssignmentPickerModel) QML_NAMED_ELEMENT(AssignmentPickerModel) };
struct LineupEditorModelForeign { Q_GADGET QML_FOREIGN(LineupEditorModel) QML_NAMED_ELEMENT(LineupEditorModel) };
struct FocusSplitDriverForeign { Q_GADGET QML_FOREIGN(FocusSplitDriver) QML_NAMED_ELEMENT(FocusSplitDriver) };
struct FocusDialModelForeign { Q_GADGET QML_FOREIGN(FocusDialModel) QML_NAMED_ELEMENT(FocusDialModel) };
struct FocusTimerModelForeign { Q_GADGET QML_FOREIGN(FocusTimerModel) QML_NAMED_ELEMENT(FocusTimerModel) };
struct FocusOwnGoalModelForeign { Q_GADGET QML_FOREIGN(FocusOwnGoalModel) QML_NAMED_ELEMENT(FocusOwnGoalModel) };
struct FocusCountdownModelForeign { Q_GADGET QML_FOREIGN(FocusCountdownModel) QML_NAMED_ELEMENT(FocusCountdownModel) };
struct SessionProtectionModelForeign { Q_GADGET QML_FOREIGN(SessionProtectionModel) QML_NAMED_ELEMENT(SessionProtectionModel) };
struct FocusSetupRowModelForeign { Q_GADGET QML_FOREIGN(FocusSetupRowModel) QML_NAMED_ELEMENT(FocusSetupRowModel) };
struct SessionSetupModalModelForeign { Q_GADGET QML_FOREIGN(SessionSetupModalModel) QML_NAMED_ELEMENT(SessionSetupModalModel) };
struct MilestonesModelForeign { Q_GADGET QML_FOREIGN(MilestonesModel) QML_NAMED_ELEMENT(MilestonesModel) };
