#pragma once

#include "screentime/ScreenUsageTracker.h"
#include "screentime/UsageAnalyticsModel.h"
#include "screentime/UsageRowsModel.h"

#include <QQmlEngine>

// The screen-time page's model: the page makes its own and it goes with the page.
class UsageAnalyticsViewModel : public UsageAnalyticsModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(UsageAnalyticsModel)
public:
    explicit UsageAnalyticsViewModel(QObject *parent = nullptr) : UsageAnalyticsModel(ScreenUsageTracker::shared(), parent) {}
};

struct UsageRowsModelForeign
{
    Q_GADGET
    QML_FOREIGN(UsageRowsModel)
    QML_NAMED_ELEMENT(UsageRowsModel)
    QML_UNCREATABLE("The page model makes its lists.")
};
