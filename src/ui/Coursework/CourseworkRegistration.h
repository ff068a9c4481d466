#pragma once

#include "ReduceMotion.h"
#include "calendar/AppleCalendarBridge.h"
#include "coursework/AssignmentsCardModel.h"
#include "coursework/CanvasAPIManager.h"
#include "coursework/GoogleClassroom.h"
#include "coursework/LinkSheetModel.h"
#include "foundation/Clock.h"
#include "notes/AppleNotesService.h"
#include "session/MeboAppStateManager.h"
#include "settings/CalendarConnectionsModel.h"
#include "shield/AppBlockingManager.h"

#include <QQmlEngine>

// The coursework view models as the views make them: over the shared services.
class AssignmentsCardViewModel : public AssignmentsCardModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AssignmentsCardModel)
public:
    explicit AssignmentsCardViewModel(QObject *parent = nullptr) : AssignmentsCardModel(services(), parent) {}

private:
    static Services services()
    {
        Services s;
        s.canvas = CanvasAPIManager::shared();
        s.clock = Clock::system();
        s.startFocus = [](const QString &goal, int minutes, bool playIntro) {
            MeboAppStateManager::shared()->startFocus(goal, minutes, playIntro);
        };
        s.allowVideos = [](const QString &links) { AppBlockingManager::shared()->allowVideos(links); };
        s.reduceMotion = &appReducesMotion;
        return s;
    }
};

class LinkSheetViewModel : public LinkSheetModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LinkSheetModel)
public:
    explicit LinkSheetViewModel(QObject *parent = nullptr)
        : LinkSheetModel(
              CanvasAPIManager::shared(), [] { return GoogleClassroom::isConfigured(); }, parent)
    {}
};

class CalendarConnectionsViewModel : public CalendarConnectionsModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CalendarConnectionsModel)
public:
    explicit CalendarConnectionsViewModel(QObject *parent = nullptr)
        : CalendarConnectionsModel(AppleCalendarBridge::shared(), CanvasAPIManager::shared(), AppleNotesService::shared(), parent)
    {}
};
