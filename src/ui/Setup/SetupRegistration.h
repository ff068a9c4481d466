#pragma once

#include "ReduceMotion.h"
#include "SharedSingleton.h"
#include "account/AgeGate.h"
#include "Web/WebImageData.h"
#include "coursework/CanvasAPIManager.h"
#include "foundation/Clock.h"
#include "platform/ScriptRunner.h"
#include "session/MeboAppStateManager.h"
#include "setup/AssignmentPickerModel.h"
#include "setup/FocusCountdownModel.h"
#include "setup/FocusDialModel.h"
#include "setup/FocusOwnGoalModel.h"
#include "setup/FocusSetupRowModel.h"
#include "setup/FocusSplitDriver.h"
#include "setup/FocusTimerModel.h"
#include "setup/LineupEditorModel.h"
#include "setup/MilestonesModel.h"
#include "setup/RephraseClient.h"
#include "setup/SessionProtectionModel.h"
#include "setup/SessionSetupModalModel.h"
#include "setup/SessionSetupModel.h"
#include "setup/WorkspaceLineup.h"
#include "shield/AppBlockingManager.h"
#include "shield/FocusModeManager.h"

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
        s.rephraser = RephraseClient::shared();
        s.meetsAIMinimum = [] { return AgeGate::shared()->meetsAIMinimum(); };
        s.brandLogo = [](const QString &name) { return BrandLogo::dataURL(name); };
        s.symbolLogo = [](const QString &name) { return SymbolLogo::dataURL(name); };
        s.appIconLogo = [](const QString &path) { return AppIconLogo::dataURL(path); };
        s.reduceMotion = &appReducesMotion;
        return s;
    }
};

struct WorkspaceLineupForeign : SharedSingleton<WorkspaceLineup>
{
    Q_GADGET
    QML_FOREIGN(WorkspaceLineup)
    QML_NAMED_ELEMENT(WorkspaceLineup)
    QML_SINGLETON
};

struct CanvasAPIManagerForeign : SharedSingleton<CanvasAPIManager>
{
    Q_GADGET
    QML_FOREIGN(CanvasAPIManager)
    QML_NAMED_ELEMENT(CanvasAPIManager)
    QML_SINGLETON
};

// The view models of the set-up and focus views, made by the views that show them.
struct AssignmentPickerModelForeign
{
    Q_GADGET QML_FOREIGN(AssignmentPickerModel) QML_NAMED_ELEMENT(AssignmentPickerModel)
};
struct FocusSplitDriverForeign
{
    Q_GADGET QML_FOREIGN(FocusSplitDriver) QML_NAMED_ELEMENT(FocusSplitDriver)
};

class LineupEditorViewModel : public LineupEditorModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LineupEditorModel)
public:
    explicit LineupEditorViewModel(QObject *parent = nullptr)
        : LineupEditorModel(WorkspaceLineup::shared(), AppBlockingManager::shared(), {}, parent)
    {}
};

class FocusDialViewModel : public FocusDialModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FocusDialModel)
public:
    explicit FocusDialViewModel(QObject *parent = nullptr) : FocusDialModel(MeboAppStateManager::shared(), parent) {}
};

class FocusTimerViewModel : public FocusTimerModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FocusTimerModel)
public:
    explicit FocusTimerViewModel(QObject *parent = nullptr) : FocusTimerModel(MeboAppStateManager::shared(), parent) {}
};

class FocusOwnGoalViewModel : public FocusOwnGoalModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FocusOwnGoalModel)
public:
    explicit FocusOwnGoalViewModel(QObject *parent = nullptr)
        : FocusOwnGoalModel(MeboAppStateManager::shared(), &appReducesMotion, parent)
    {}
};

class FocusCountdownViewModel : public FocusCountdownModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FocusCountdownModel)
public:
    explicit FocusCountdownViewModel(QObject *parent = nullptr)
        : FocusCountdownModel(MeboAppStateManager::shared(), Clock::system(), parent)
    {}
};

class SessionProtectionViewModel : public SessionProtectionModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SessionProtectionModel)
public:
    explicit SessionProtectionViewModel(QObject *parent = nullptr)
        : SessionProtectionModel(MeboAppStateManager::shared(), AppBlockingManager::shared(), FocusModeManager::shared(),
                                 ScriptRunner::shared(), parent)
    {}
};

class FocusSetupRowViewModel : public FocusSetupRowModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FocusSetupRowModel)
public:
    explicit FocusSetupRowViewModel(QObject *parent = nullptr)
        : FocusSetupRowModel(FocusModeManager::shared(), MeboAppStateManager::shared(), parent)
    {}
};

class SessionSetupModalViewModel : public SessionSetupModalModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SessionSetupModalModel)
public:
    explicit SessionSetupModalViewModel(QObject *parent = nullptr) : SessionSetupModalModel(MeboAppStateManager::shared(), parent)
    {}
};

class MilestonesViewModel : public MilestonesModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MilestonesModel)
public:
    explicit MilestonesViewModel(QObject *parent = nullptr) : MilestonesModel(MeboAppStateManager::shared(), parent) {}
};
