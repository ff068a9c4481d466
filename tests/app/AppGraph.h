#pragma once

#include "AppServices.h"
#include "FakeEventStore.h"
#include "FakeInputState.h"
#include "FakeLoginItem.h"
#include "FakeMediaPlayers.h"
#include "FakeNotifier.h"
#include "FakeScriptRunner.h"
#include "FakeSecretStore.h"
#include "FakeSessionEvents.h"
#include "FakeShortcutsTool.h"
#include "FakeWebAuthSession.h"
#include "FakeWorkspace.h"
#include "TestEnvironment.h"

#include <QObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The application's services, built as the application builds them, in a temporary home with
// stand-ins for what would touch this computer's keyring, desktop, session bus and calendars.
class AppGraph : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        TestEnvironment::useRoot(root());
        services.secrets = &secrets;
        services.events = &events;
        services.workspace = &workspace;
        services.scripts = &scripts;
        services.shortcuts = &shortcuts;
        services.webAuth = &webAuth;
        services.notifier = &notifier;
        services.input = &input;
        services.loginItem = &loginItem;
        services.mediaPlayers = &mediaPlayers;
        services.sessionEvents = &sessionEvents;
        services.build(&owner);
    }
    void TearDown() override { services.destroy(); }
    // Where the services keep their files and preferences.
    virtual QString root() const { return home.path(); }

    QTemporaryDir home;
    FakeSecretStore secrets;
    FakeEventStore events;
    FakeWorkspace workspace;
    FakeScriptRunner scripts;
    FakeShortcutsTool shortcuts;
    FakeWebAuthSession webAuth;
    FakeNotifier notifier;
    FakeInputState input;
    FakeLoginItem loginItem;
    FakeMediaPlayers mediaPlayers;
    FakeSessionEvents sessionEvents;
    QObject owner;
    AppServices services;
};
