#pragma once

#include "SharedSingleton.h"
#include "guards/CommitmentGate.h"
#include "guards/SessionGuards.h"

#include <QQmlEngine>

// The session guards' view models for QML.
struct SessionGuardsForeign : SharedSingleton<SessionGuards>
{
    Q_GADGET
    QML_FOREIGN(SessionGuards)
    QML_NAMED_ELEMENT(SessionGuards)
    QML_SINGLETON
};

struct CommitmentGateForeign
{
    Q_GADGET
    QML_FOREIGN(CommitmentGate)
    QML_NAMED_ELEMENT(CommitmentGate)
    QML_UNCREATABLE("The gate belongs to SessionGuards.")
};
