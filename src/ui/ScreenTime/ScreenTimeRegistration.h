#pragma once

#include "screentime/UsageAnalyticsModel.h"
#include "screentime/UsageRowsModel.h"

#include <QQmlEngine>

// The screen-time page's model: the page makes its own and it goes with the page.
struct UsageAnalyticsModelForeign
{
    Q_GADGET
    QML_FOREIGN(UsageAnalyticsModel)
    QML_NAMED_ELEMENT(UsageAnalyticsModel)
};

struct UsageRowsModelForeign
{
    Q_GADGET
    QML_FOREIGN(UsageRowsModel)
    QML_NAMED_ELEMENT(UsageRowsModel)
    QML_UNCREATABLE("The page model makes its lists.")
};
