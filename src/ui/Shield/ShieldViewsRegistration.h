#pragma once

#include "shield/AddBlockedAppModel.h"
#include "shield/BlockedAppsModel.h"
#include "shield/SessionVideosModel.h"
#include "shield/VideoCheckManager.h"

#include <QJSEngine>
#include <QQmlEngine>

// The view models of the Shield's cards, made by the views that show them, and the video check.
struct BlockedAppsModelForeign
{
    Q_GADGET
    QML_FOREIGN(BlockedAppsModel)
    QML_NAMED_ELEMENT(BlockedAppsModel)
};

struct AddBlockedAppModelForeign
{
    Q_GADGET
    QML_FOREIGN(AddBlockedAppModel)
    QML_NAMED_ELEMENT(AddBlockedAppModel)
    QML_UNCREATABLE("The sheet's model belongs to BlockedAppsModel.")
};

struct SessionVideosModelForeign
{
    Q_GADGET
    QML_FOREIGN(SessionVideosModel)
    QML_NAMED_ELEMENT(SessionVideosModel)
};

struct VideoCheckManagerForeign
{
    Q_GADGET
    QML_FOREIGN(VideoCheckManager)
    QML_NAMED_ELEMENT(VideoCheckManager)
    QML_SINGLETON
public:
    static VideoCheckManager *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = VideoCheckManager::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};
