// The process's bindings of the per-account activation: a step whose name is misspelt would
// never run, silently, so every step of the table must end up bound.
#include "AccountActivationBindings.h"
#include "AppServices.h"
#include "home/AccountActivation.h"
#include "home/AuthGateModel.h"

#include <gtest/gtest.h>

TEST(AccountActivationBindings, EveryStepOfTheTableIsBound)
{
    // The gate binds its own step, as the application builds it.
    AuthGateModel gate(nullptr, nullptr);
    const AppServices services;
    EXPECT_TRUE(AccountActivationBindings::bind(gate.activation(), services)) << "a binding names no step";
    for (const AccountActivation::Step &step : AccountActivation::table())
        EXPECT_TRUE(gate.activation().isBound(QString::fromLatin1(step.name))) << step.number << " " << step.name;
    EXPECT_TRUE(gate.activation().scopeReader);
    EXPECT_TRUE(gate.activation().sourceLinked);
}
