#pragma once

#include "StandInServices.h"

#include "coursework/CanvasAPIManager.h"

#include <QDateTime>

// The assignments service as it stands after a link and a load; a refresh finishes at once and
// sends nothing.
class ShownCanvas : public CanvasAPIManager
{
public:
    ShownCanvas() : CanvasAPIManager(standInCanvasServices()) {}
    void show(const QList<CanvasAssignment> &list)
    {
        m_linkMethod = LinkMethod::AccessToken;
        m_lastSynced = QDateTime::currentDateTime();
        m_assignments = list;
        emit linkMethodChanged();
        emit assignmentsChanged();
        emit lastSyncedChanged();
    }
    void refresh(std::function<void()> done) override
    {
        if (done)
            done();
    }
};
