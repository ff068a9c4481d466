#pragma once

#include "AdminChart.h"
#include "admin/AdminAnalyticsModels.h"
#include "admin/AdminSnapshot.h"

#include <QtQml/qqmlregistration.h>

// The console's chart item, and the Analytics page's models as its views make them: each tab's
// model reads the application's admin snapshot.
struct AdminChartForeign
{
    Q_GADGET
    QML_FOREIGN(AdminChart)
    QML_NAMED_ELEMENT(AdminChart)
};

struct AdminAnalyticsPageModelForeign
{
    Q_GADGET
    QML_FOREIGN(AdminAnalyticsPageModel)
    QML_NAMED_ELEMENT(AdminAnalyticsPageModel)
};

class AdminAnalyticsOverviewViewModel : public AdminAnalyticsOverviewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AdminAnalyticsOverviewModel)
public:
    explicit AdminAnalyticsOverviewViewModel(QObject *parent = nullptr)
        : AdminAnalyticsOverviewModel(AdminSnapshot::shared(), parent)
    {}
};

class AdminEngagementViewModel : public AdminEngagementModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AdminEngagementModel)
public:
    explicit AdminEngagementViewModel(QObject *parent = nullptr) : AdminEngagementModel(AdminSnapshot::shared(), parent) {}
};

class AdminRetentionViewModel : public AdminRetentionModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AdminRetentionModel)
public:
    explicit AdminRetentionViewModel(QObject *parent = nullptr) : AdminRetentionModel(AdminSnapshot::shared(), parent) {}
};

class AdminFeedbackViewModel : public AdminFeedbackModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AdminFeedbackModel)
public:
    explicit AdminFeedbackViewModel(QObject *parent = nullptr) : AdminFeedbackModel(AdminSnapshot::shared(), parent) {}
};
