#pragma once

#include "SharedSingleton.h"
#include "platform/ScriptRunner.h"
#include "platform/Workspace.h"
#include "platform/Worker.h"
#include "shield/AddBlockedAppModel.h"
#include "shield/AppBlockingManager.h"
#include "shield/BlockedAppsModel.h"
#include "shield/SessionVideosModel.h"
#include "shield/VideoCheckManager.h"

#include <QQmlEngine>

// The view models of the Shield's cards, made by the views that show them, and the video check.
class BlockedAppsViewModel : public BlockedAppsModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(BlockedAppsModel)
public:
    explicit BlockedAppsViewModel(QObject *parent = nullptr)
        : BlockedAppsModel(AppBlockingManager::shared(), Workspace::shared(), ScriptRunner::shared(), Worker::background(), parent)
    {}
};

struct AddBlockedAppModelForeign
{
    Q_GADGET
    QML_FOREIGN(AddBlockedAppModel)
    QML_NAMED_ELEMENT(AddBlockedAppModel)
    QML_UNCREATABLE("The sheet's model belongs to BlockedAppsModel.")
};

class SessionVideosViewModel : public SessionVideosModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SessionVideosModel)
public:
    explicit SessionVideosViewModel(QObject *parent = nullptr) : SessionVideosModel(AppBlockingManager::shared(), ScriptRunner::shared(), parent) {}
};

struct VideoCheckManagerForeign : SharedSingleton<VideoCheckManager>
{
    Q_GADGET
    QML_FOREIGN(VideoCheckManager)
    QML_NAMED_ELEMENT(VideoCheckManager)
    QML_SINGLETON
};
