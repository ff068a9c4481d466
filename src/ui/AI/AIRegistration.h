#pragma once

#include "ai/AIDigestPanelModel.h"
#include "ai/AIDigestStore.h"
#include "ai/AITaskFormatter.h"
#include "signin/AgeGate.h"

#include <QJSEngine>
#include <QQmlEngine>

// The AI client, the digest store and the age gate as QML singletons owned by C++, and the
// digest panel's view model as a creatable type.
struct AITaskFormatterForeign
{
    Q_GADGET
    QML_FOREIGN(AITaskFormatter)
    QML_NAMED_ELEMENT(AITaskFormatter)
    QML_SINGLETON
public:
    static AITaskFormatter *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = AITaskFormatter::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};

struct AgeGateForeign
{
    Q_GADGET
    QML_FOREIGN(AgeGate)
    QML_NAMED_ELEMENT(AgeGate)
    QML_SINGLETON
public:
    static AgeGate *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = AgeGate::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};

struct AIDigestPanelModelForeign
{
    Q_GADGET
    QML_FOREIGN(AIDigestPanelModel)
    QML_NAMED_ELEMENT(AIDigestPanelModel)
};

struct AIDigestBlockModelForeign
{
    Q_GADGET
    QML_FOREIGN(AIDigestBlockModel)
    QML_NAMED_ELEMENT(AIDigestBlockModel)
    QML_UNCREATABLE("The blocks belong to a digest panel.")
};
