/*
 * Makes the habit store and its models known to QML. Models that QML creates itself are thin
 * subclasses whose constructors fetch the shared store, since QML can pass no constructor
 * arguments. Models reached through another object are registered by foreign structs as
 * uncreatable: QML can name their types, but creating one fails with the given message.
 */
#pragma once

#include "SharedSingleton.h"
#include "habits/HabitStore.h"

#include <QQmlEngine>

// The habit store as a QML singleton under its own name, owned by C++.
struct HabitStoreForeign : SharedSingleton<HabitStore>
{
    Q_GADGET
    QML_FOREIGN(HabitStore)
    QML_NAMED_ELEMENT(HabitStore)
    QML_SINGLETON
};

#include "habits/HabitDetailModel.h"
#include "habits/HabitFeatureRow.h"
#include "habits/HabitForm.h"
#include "habits/HabitTodayModel.h"
#include "habits/HabitTrackerModel.h"
#include "habits/HabitWeekModel.h"
#include "platform/Notifier.h"

// The habit page's view models: the page and the two feature cards make their own.
class HabitTrackerViewModel : public HabitTrackerModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HabitTrackerModel)
public:
    // The base also takes the shared notifier, which the two card models below do without.
    explicit HabitTrackerViewModel(QObject *parent = nullptr)
        : HabitTrackerModel(HabitStore::shared(), Notifier::shared(), parent)
    {}
};

// Only supplies the shared store, so each instance QML makes works on the same habits.
class HabitSetupViewModel : public HabitSetupModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HabitSetupModel)
public:
    explicit HabitSetupViewModel(QObject *parent = nullptr) : HabitSetupModel(HabitStore::shared(), parent) {}
};

class HabitFeaturesCardViewModel : public HabitFeaturesCardModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HabitFeaturesCardModel)
public:
    explicit HabitFeaturesCardViewModel(QObject *parent = nullptr) : HabitFeaturesCardModel(HabitStore::shared(), parent) {}
};

// The struct is never used as an object; it carries the registration, so the model's own header
// needs no QML macros.
struct HabitFeatureListModelForeign
{
    Q_GADGET
    QML_FOREIGN(HabitFeatureListModel)
    QML_NAMED_ELEMENT(HabitFeatureListModel)
    QML_UNCREATABLE("Belongs to a feature card's model.")
};

struct HabitFormForeign
{
    Q_GADGET
    QML_FOREIGN(HabitForm)
    QML_NAMED_ELEMENT(HabitForm)
    QML_UNCREATABLE("The tracker opens the editor.")
};

struct HabitTodayModelForeign
{
    Q_GADGET
    QML_FOREIGN(HabitTodayModel)
    QML_NAMED_ELEMENT(HabitTodayModel)
    QML_UNCREATABLE("Belongs to HabitTrackerModel.")
};

struct HabitWeekModelForeign
{
    Q_GADGET
    QML_FOREIGN(HabitWeekModel)
    QML_NAMED_ELEMENT(HabitWeekModel)
    QML_UNCREATABLE("Belongs to HabitTrackerModel.")
};

// The name given here is the one QML sees, not the struct's.
struct HabitDetailModelForeign
{
    Q_GADGET
    QML_FOREIGN(HabitDetailModel)
    QML_NAMED_ELEMENT(HabitDetailModel)
    QML_UNCREATABLE("Belongs to HabitTrackerModel.")
};
