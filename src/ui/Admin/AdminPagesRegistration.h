#pragma once

#include "admin/AdminEventsModel.h"
#include "admin/AdminHealthModel.h"
#include "admin/AdminIntegrationsModel.h"
#include "admin/AdminSecurityModel.h"
#include "admin/AdminSnapshot.h"
#include "admin/AdminUsageModel.h"

#include <QQmlEngine>

// The console pages' models as the pages make them: each reads the application's snapshot.

class AdminSecurityViewModel : public AdminSecurityModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AdminSecurityModel)
public:
    explicit AdminSecurityViewModel(QObject *parent = nullptr) : AdminSecurityModel(AdminSnapshot::shared(), parent) {}
};

class AdminEventsViewModel : public AdminEventsModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AdminEventsModel)
public:
    explicit AdminEventsViewModel(QObject *parent = nullptr) : AdminEventsModel(AdminSnapshot::shared(), parent) {}
};

class AdminUsageViewModel : public AdminUsageModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AdminUsageModel)
public:
    explicit AdminUsageViewModel(QObject *parent = nullptr) : AdminUsageModel(AdminSnapshot::shared(), parent) {}
};

class AdminHealthViewModel : public AdminHealthModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AdminHealthModel)
public:
    explicit AdminHealthViewModel(QObject *parent = nullptr) : AdminHealthModel(AdminSnapshot::shared(), parent) {}
};

class AdminIntegrationsViewModel : public AdminIntegrationsModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AdminIntegrationsModel)
public:
    explicit AdminIntegrationsViewModel(QObject *parent = nullptr) : AdminIntegrationsModel(AdminSnapshot::shared(), parent) {}
};

struct AdminEventListModelForeign
{
    Q_GADGET
    QML_FOREIGN(AdminEventListModel)
    QML_NAMED_ELEMENT(AdminEventListModel)
    QML_UNCREATABLE("The rows belong to the events page's model.")
};
