#pragma once

// The root gate as the application builds it, for the tests that show the signed-in window: an
// account service with no backend, the age gate, the session services on the system clock and
// the gate itself, started, each shared for QML; `signIn()` brings the window to its main
// screen. Taking it down unshares them and leaves no account in use. Only view tests include
// this (the age gate and the gate are GUI-side services).

#include "FakeAuthManager.h"
#include "SharedAppState.h"
#include "StandInServices.h"
#include "home/AuthGateModel.h"
#include "account/AgeGate.h"

#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

class SignedInGate
{
public:
    explicit SignedInGate(Preferences *prefs) : ageGate(Clock::system(), prefs, standInAccount(), &auth)
    {
        AccountService::setShared(&auth);
        AgeGate::setShared(&ageGate);
        auto services = stateServices(Clock::system());
        services.auth = &auth;
        session = std::make_unique<SharedSession>(services);
        gate = std::make_unique<AuthGateModel>(&auth, &ageGate);
        gate->activation().bind(QStringLiteral("accountScope"), [](const QString &id) { standInAccount()->setUserID(id); });
        AuthGateModel::setShared(gate.get());
        gate->start();
    }
    ~SignedInGate()
    {
        AuthGateModel::setShared(nullptr);
        gate.reset();
        AgeGate::setShared(nullptr);
        session.reset();
        AccountService::setShared(nullptr);
        standInAccount()->setUserID(std::nullopt);
    }

    // An account that has agreed and given its birth year: the gate's main screen.
    void signIn()
    {
        QSignalSpy activated(gate.get(), &AuthGateModel::activated);
        auth.setPhase(AuthPhase::signedIn({QStringLiteral("acct-1"), QStringLiteral("maya@school.edu"), QStringLiteral("Maya")}));
        ASSERT_TRUE(activated.wait(10000)) << "the account was never activated";
        ageGate.save(3, 2000);
        ageGate.recordAgreement();
        ASSERT_EQ(gate->screen(), AuthGateModel::Screen::Main);
    }

    FakeAuthManager auth;
    AgeGate ageGate;
    std::unique_ptr<SharedSession> session;
    std::unique_ptr<AuthGateModel> gate;
};

// Keys, text and clicks through the X server (xdotool), as a keyboard and a mouse deliver them to
// the window that has the focus: `keys` in xdotool's names, `at` in screen coordinates.
inline void pressKeys(const QString &keys)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
    ASSERT_TRUE(tool.waitForFinished(10000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
}
// Types `text` through the X server, key by key, into what has the keyboard.
inline void typeText(const QString &text)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                           QStringLiteral("--clearmodifiers"), text});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
}
inline void clickAt(QPoint at)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                           QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(tool.waitForFinished(10000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
}
