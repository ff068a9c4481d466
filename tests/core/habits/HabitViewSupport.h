/*
 * Puts a habit store into the onboarded state its view tests start from, and lets a test flip one
 * feature or add a habit in a single call.
 */
#pragma once

#include "HabitTestSupport.h"

#include <QLocale>

// Habit view tests: the store's fixture under US English, onboarded with every feature on.
class HabitViewTest : public HabitStoreTest
{
protected:
    void SetUp() override
    {
        HabitStoreTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        store.activate(QStringLiteral("student"));
        HabitFeatures f;
        store.completeOnboarding(f, false);
    }
    void TearDown() override
    {
        // The default locale is shared by the whole process, so it is put back before the next
        // test.
        QLocale::setDefault(QLocale::c());
        HabitStoreTest::TearDown();
    }
    void setFeature(bool HabitFeatures::*field, bool on)
    {
        HabitFeatures f = store.features();
        f.*field = on;
        store.completeOnboarding(f, false);
    }
    Habit added(Habit h)
    {
        store.add(h);
        return h;
    }
};
