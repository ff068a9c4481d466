#include "SessionSetupModalModel.h"

#include "design/SpringMotion.h"
#include "session/MeboAppStateManager.h"

#include <QtGlobal>

SessionSetupModalModel::SessionSetupModalModel(MeboAppStateManager *state, QObject *parent) : QObject(parent), m_state(state)
{}

double SessionSetupModalModel::entrySpring() const
{
    return SpringMotion::forResponse(0.36, 0.9).spring;
}

double SessionSetupModalModel::entryDamping() const
{
    return SpringMotion::forResponse(0.36, 0.9).damping;
}

double SessionSetupModalModel::cardWidthIn(double windowWidth)
{
    return qBound(0.0, windowWidth - 48, 640.0);
}

void SessionSetupModalModel::close()
{
    if (m_state)
        m_state->setIsSessionSetupPresented(false);
}
