// The gate's screens and when they are built. The window comes on screen with the padlock
// already in it; the sign-in screen, the consent gate and the main content are compiled and
// built after the window, so its first frame never waits for them, and each change of screen
// replaces the one shown. The window stays hidden here, so no web page starts.
#include "SignedInGate.h"
#include "TestEnvironment.h"

#include "ScreenshotChecks.h"
#include "StandInServices.h"

#include "foundation/SaveNotice.h"
#include "platform/AtomicFile.h"

#include <QMutex>
#include <QQmlComponent>
#include <QRegularExpression>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

class GateLoading : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        // The pages behind the gate read the session as the application shares it.
        shell = std::make_unique<SignedInGate>(prefs());
    }
    void TearDown() override
    {
        window.reset();
        engine.reset();
        shell.reset();
        SarvelTest::TearDown();
    }
    // Builds the window as the application does: a fresh engine, the gate compiled and created
    // in one go, with no turn of the event loop before the checks that follow.
    void createWindow()
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport QtQuick.Window\nimport Sarvel\n"
                          "Window { width: 1140; height: 740\n AuthGate { anchors.fill: parent }\n}\n",
                          QUrl(QStringLiteral("qrc:/gate-loading-test/Window.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << qPrintable(component.errorString());
    }
    QQuickItem *named(const char *name) const { return window->findChild<QQuickItem *>(QLatin1String(name)); }
    // A screen a loader let go of is hidden at once and deleted from the event loop later.
    bool shown(const char *name) const
    {
        QQuickItem *item = named(name);
        return item && item->isVisible();
    }
    // Fails with every fault the screen check finds in the window, or any of `keyTexts` missing.
    void checkScreen(const QStringList &keyTexts = {}, const ScreenCheckOptions &options = {})
    {
        const QStringList found = ScreenCheck::faults(window->contentItem(), keyTexts, options);
        EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QLatin1Char('\n')));
    }
    bool waitFor(const char *name)
    {
        return settleUntil([&] { return named(name) != nullptr; }, 20000);
    }

    std::unique_ptr<SignedInGate> shell;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(GateLoading, ThePadlockIsPartOfTheWindowItself)
{
    ASSERT_EQ(shell->gate->screen(), AuthGateModel::Screen::Loader);
    createWindow();
    EXPECT_TRUE(named("gateLoader")) << "the first frame shows the padlock";
    EXPECT_FALSE(named("gateSignIn"));
    checkScreen();
}

TEST_F(GateLoading, TheLargeScreensAreBuiltAfterTheWindowAndReplaceEachOther)
{
    shell->auth.setPhase(AuthPhase::signedOut());
    createWindow();
    EXPECT_FALSE(named("gateSignIn")) << "the sign-in screen was built with the window";
    EXPECT_TRUE(shown("gateLoader")) << "the window opens blank while the sign-in screen is built";
    ASSERT_TRUE(waitFor("gateSignIn"));
    // Built, but not yet shown whole (a hidden window never starts its pages): the padlock stays.
    EXPECT_TRUE(shown("gateLoader"));
    EXPECT_FALSE(window->findChild<QObject *>(QStringLiteral("authGate"))->property("screenShown").toBool());
    // The padlock over the unrevealed screen is all there is to see, and it holds.
    checkScreen();

    // Signed in: the padlock at once, while the account is activated; then the consent gate
    // (no birth date yet) takes its place.
    shell->auth.setPhase(AuthPhase::signedIn({QStringLiteral("acct-1"), QStringLiteral("maya@school.edu"), std::nullopt}));
    EXPECT_TRUE(shown("gateLoader"));
    EXPECT_FALSE(shown("gateSignIn")) << "the sign-in screen stays under the padlock";
    ASSERT_TRUE(waitFor("gateConsent"));
    EXPECT_FALSE(shown("gateLoader"));

    shell->ageGate.save(3, 2000);
    shell->ageGate.recordAgreement();
    ASSERT_EQ(shell->gate->screen(), AuthGateModel::Screen::Main);
    ASSERT_TRUE(waitFor("gateMain"));
    EXPECT_FALSE(shown("gateConsent"));

    // Signed out again: the main content goes, the sign-in screen comes back.
    shell->auth.setPhase(AuthPhase::signedOut());
    ASSERT_TRUE(waitFor("gateSignIn"));
    EXPECT_FALSE(shown("gateMain"));
}

namespace {
QMutex g_messagesLock;
QStringList g_messages;
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&g_messagesLock);
    g_messages.append(message);
}
} // namespace

// The notice of changes that could not be saved stands over the main content the student reaches
// through the gate: it appears with the notice's own sentence, and goes when closed.
TEST_F(GateLoading, TheMainContentTellsOfChangesThatCouldNotBeSaved)
{
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    // The student signs in and agrees, as in the app.
    createWindow();
    shell->auth.setPhase(AuthPhase::signedIn({QStringLiteral("acct-1"), QStringLiteral("maya@school.edu"), std::nullopt}));
    const bool consent = waitFor("gateConsent");
    shell->ageGate.save(3, 2000);
    shell->ageGate.recordAgreement();
    const bool reached = consent && waitFor("gateMain") && waitFor("saveNoticeBanner");
    QQuickItem *banner = named("saveNoticeBanner");
    const bool hiddenAtFirst = banner && !banner->isVisible();

    SaveNotice::shared()->report(QStringLiteral("/data/notes-acct-1.json"), AtomicFile::diskFullReason());
    const bool shownAfterFailure = settleUntil([&] { return banner && banner->isVisible(); }, 5000);
    QQuickItem *text = named("saveNoticeText");
    const QString shownText = text ? text->property("text").toString() : QString();
    SaveNotice::shared()->dismiss();
    const bool hiddenAfterDismiss = settleUntil([&] { return banner && !banner->isVisible(); }, 5000);
    qInstallMessageHandler(previous);

    ASSERT_TRUE(reached);
    EXPECT_TRUE(hiddenAtFirst);
    EXPECT_TRUE(shownAfterFailure);
    EXPECT_EQ(shownText, QStringLiteral("Sarvel couldn't save your changes: the disk is full."));
    EXPECT_TRUE(hiddenAfterDismiss);
    QMutexLocker lock(&g_messagesLock);
    const QStringList qmlFaults = g_messages.filter(QRegularExpression(
        QStringLiteral("\\.qml:|ReferenceError|TypeError|Binding loop|Cannot assign|failed to load")));
    EXPECT_TRUE(qmlFaults.isEmpty()) << qPrintable(qmlFaults.join(QLatin1Char('\n')));
}
