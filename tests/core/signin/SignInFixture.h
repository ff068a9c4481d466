#pragma once

#include "FakeAuthManager.h"
#include "TestEnvironment.h"

#include "StandInServices.h"
#include "account/AgeGate.h"
#include "foundation/Clock.h"

#include <QSignalSpy>
#include <QTimeZone>

// A scripted account service, a private preference store, a clock in June 2026 and an age
// gate on both.
class SignInTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        standInAccount()->setUserID(QStringLiteral("user-1"));
    }
    void TearDown() override
    {
        standInAccount()->setUserID(std::nullopt);
        SarvelTest::TearDown();
    }
    void signIn(const QString &id = QStringLiteral("user-1"))
    {
        auth.setPhase(AuthPhase::signedIn(AuthUser{id, QStringLiteral("ada@example.org"), std::nullopt}));
    }
    // Lets queued calls (the merge started by an activation) run.
    static void drain() { QCoreApplication::processEvents(); }

    ManualClock clock{QDateTime(QDate(2026, 6, 15), QTime(12, 0))};
    FakeAuthManager auth;
    AgeGate gate{&clock, prefs(), standInAccount(), &auth};
};
