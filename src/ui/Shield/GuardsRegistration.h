#pragma once

#include "guards/CommitmentGate.h"
#include "guards/SessionGuards.h"

#include <QJSEngine>
#include <QQmlEngine>

// The session guards' view models for QML.
struct SessionGuardsForeign
{
    Q_GADGET
    QML_FOREIGN(SessionGuards)
    QML_NAMED_ELEMENT(SessionGuards)
    QML_SINGLETON
public:
    static SessionGuards *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = SessionGuards::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};

struct CommitmentGateForeign
{
    Q_GADGET
    QML_FOREIGN(CommitmentGate)
    QML_NAMED_ELEMENT(CommitmentGate)
    QML_UNCREATABLE("The gate belongs to SessionGuards.")
};
