// The way into the main window, end to end on a real X server against the local backend process:
// the window as the application builds it (intro host, gate), the real sign-in screen typed into
// and clicked, the e-mailed code from the backend's outbox typed into the code field's page, the
// gate's choice and the account's activation, the welcome receipt over the dashboard, and the
// sign-in screen again after signing out. Run by the "signin_end_to_end_xvfb" test.
#include "AppServices.h"
#include "AppFont.h"
#include "AppIconProvider.h"
#include "DevBackend.h"
#include "FakeSecretStore.h"
#include "ScreenshotChecks.h"
#include "SharedAppServices.h"
#include "SharedAppState.h"
#include "StandInAccountServices.h"
#include "TestEnvironment.h"
#include "TestLane.h"

#include "StandInServices.h"
#include "account/AgeGate.h"
#include "account/AuthManager.h"
#include "account/TurnstileGate.h"
#include "account/KeychainStore.h"
#include "design/IntroCover.h"
#include "home/AuthGateModel.h"
#include "session/MeboAppStateManager.h"
#include "signin/IntroHostModel.h"
#include "signin/LoginViewModel.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <cstdio>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

#ifdef SARVEL_DEVBACKEND

namespace {

bool endToEndRun()
{
    return qEnvironmentVariableIntValue("SARVEL_SIGNIN_E2E") == 1;
}

struct EndToEndEngine
{
    EndToEndEngine()
    {
        if (endToEndRun())
            QtWebEngineQuick::initialize();
    }
} endToEndEngine;

const QString kEmail = QStringLiteral("student@example.org");
const QString kPassword = QStringLiteral("Kettle-Orbit-Maple-77");

} // namespace

class SignInEndToEnd : public SarvelTest
{
protected:
    void SetUp() override
    {
        if (!endToEndRun())
            GTEST_SKIP() << "needs the web engine under an X server (the signin_end_to_end_xvfb test)";
        SarvelTest::SetUp();
        AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));

        QString why;
        ASSERT_TRUE(backend.start(QStringLiteral("end-to-end-secret"), {}, &why)) << why.toStdString();
        qunsetenv("SARVEL_TURNSTILE_SITE_KEY");

        // The process wiring, as the application makes it: the account service, the age gate and
        // the gate with the real activation table.
        standIns = std::make_unique<StandInAccountServices>(prefs());
        TurnstileGate::setShared(&turnstile);
        Clock::setShared(Clock::system());
        auth = std::make_unique<AuthManager>(AuthManager::Services{Clock::system(), prefs(), &turnstile, nullptr, keychain});
        AccountService::setShared(auth.get());
        ageGate = std::make_unique<AgeGate>(Clock::system(), prefs(), standInAccount(), auth.get());
        AgeGate::setShared(ageGate.get());
        {
            auto services = stateServices(Clock::system());
            services.auth = auth.get();
            session = std::make_unique<SharedSession>(services);
        }
        // The root gate is the application's, on the services this test shares.
        gatherSharedServices(services);
        services.buildGate(nullptr);
        gate = services.gate;
        gate->start();
        auth->start();
    }
    void TearDown() override
    {
        if (!endToEndRun())
            return;
        window.reset();
        engine.reset();
        AuthGateModel::setShared(nullptr);
        services.destroy(); // the gate, before the account service it follows
        gate = nullptr;
        AgeGate::setShared(nullptr);
        ageGate.reset();
        session.reset();
        AccountService::setShared(nullptr);
        auth.reset();
        Clock::setShared(nullptr);
        standIns.reset();
        standInAccount()->setUserID(std::nullopt);
        keychain.waitForIdle(5000);
        backend.stop();
        SarvelTest::TearDown();
    }

    // The main window's content as the application lays it out.
    void openWindow()
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport QtQuick.Window\nimport Sarvel\n"
                          "Window {\n width: 1140; height: 740; visible: true; color: \"#0b0b0f\"\n"
                          " IntroHost { objectName: 'introHost'; anchors.fill: parent\n"
                          "  DisplayScaleRoot { anchors.fill: parent\n   AuthGate { anchors.fill: parent }\n  }\n }\n}\n",
                          QUrl(QStringLiteral("qrc:/signin-end-to-end/Scene.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << qPrintable(component.errorString());
        window->requestActivate();
    }

    QQuickItem *named(const char *name) const { return window->findChild<QQuickItem *>(QLatin1String(name)); }
    // Runs the event loop until `ready` holds, or the limit passes.
    bool waitUntil(const std::function<bool()> &ready, int ms = 20000)
    {
        for (int waited = 0; waited < ms; waited += 50) {
            if (ready())
                return true;
            settleFor(50);
        }
        return ready();
    }
    IntroHostModel *introModel() const
    {
        QObject *host = window->findChild<QObject *>(QStringLiteral("introHost"));
        return host ? qobject_cast<IntroHostModel *>(host->property("model").value<QObject *>()) : nullptr;
    }
    // Nothing while the host is not there: a wait for no overlay waits for the host too.
    std::optional<IntroHostModel::Overlay> overlay() const
    {
        IntroHostModel *model = introModel();
        return model ? std::optional(model->overlay()) : std::nullopt;
    }
    const char *screenKey() const { return QMetaEnum::fromType<AuthGateModel::Screen>().valueToKey(int(gate->screen())); }
    static QString nameOf(std::optional<IntroHostModel::Overlay> o)
    {
        return o ? QString::fromLatin1(QMetaEnum::fromType<IntroHostModel::Overlay>().valueToKey(int(*o))) : QStringLiteral("no host");
    }
    QPoint centreOf(QQuickItem *item) const { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    void click(QQuickItem *item)
    {
        ASSERT_TRUE(item);
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(item));
    }
    void typeInto(const char *fieldName, const QString &text)
    {
        QQuickItem *field = named(fieldName);
        ASSERT_TRUE(field);
        auto *input = field->property("input").value<QQuickItem *>();
        ASSERT_TRUE(input);
        click(input);
        ASSERT_TRUE(waitUntil([&] { return input->hasActiveFocus(); }, 5000)) << fieldName;
        for (const QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
    }
    QQuickItem *checkboxTick(const char *name) const
    {
        QQuickItem *box = named(name);
        return box ? box->findChild<QQuickItem *>(QStringLiteral("checkboxTick")) : nullptr;
    }
    void pickFromMenu(const char *menuName, const QString &entry)
    {
        QQuickItem *menu = named(menuName);
        ASSERT_TRUE(menu);
        int index = -1;
        QMetaObject::invokeMethod(menu, "find", Q_RETURN_ARG(int, index), Q_ARG(QString, entry));
        ASSERT_GE(index, 0) << qPrintable(entry);
        // The menu's own report of a choice, as a click in its list makes it.
        QMetaObject::invokeMethod(menu, "activated", Q_ARG(int, index));
    }
    // Fails with every fault the screen check finds in the window, or any of `keyTexts` missing.
    void checkScreen(const QStringList &keyTexts, const ScreenCheckOptions &options = {})
    {
        const QStringList found = ScreenCheck::faults(window->contentItem(), keyTexts, options);
        EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QLatin1Char('\n')));
    }
    QImage shoot(const QString &name)
    {
        QImage shot = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QString dir = qEnvironmentVariable("SARVEL_SIGNIN_SHOT_DIR");
        if (!dir.isEmpty())
            shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return shot;
    }

    QList<std::optional<IntroHostModel::Overlay>> overlays;
    FakeSecretStore secrets;
    TestLane keyringLane;
    KeychainStore keychain{&secrets, keyringLane};
    DevBackend backend{QStringLiteral(SARVEL_DEVBACKEND)};
    std::unique_ptr<StandInAccountServices> standIns;
    TurnstileGate turnstile{prefs()};
    std::unique_ptr<AuthManager> auth;
    std::unique_ptr<AgeGate> ageGate;
    AuthGateModel *gate = nullptr; // built and owned by `services`
    std::unique_ptr<SharedSession> session;
    // The activation reaches the services this test shares.
    AppServices services;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(SignInEndToEnd, CreateAnAccountReachTheDashboardAndSignOut)
{
    openWindow();
    // Every overlay the intro host shows, as it shows it.
    ASSERT_TRUE(introModel());
    overlays = {introModel()->overlay()};
    QObject::connect(introModel(), &IntroHostModel::overlayChanged, introModel(), [this] { overlays.append(overlay()); });

    // No stored session: the sign-in screen, under the launch reveal until a click ends it (or it
    // ends on its own).
    ASSERT_TRUE(waitUntil([&] { return named("gateSignIn") != nullptr; })) << screenKey();
    if (overlay() == IntroHostModel::Overlay::Reveal)
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(570, 370));
    ASSERT_TRUE(waitUntil([&] { return overlay() == IntroHostModel::Overlay::Empty; }, 10000)) << qPrintable(nameOf(overlay()));
    // The student types once the screen has shown itself; the e-mail field has the keys.
    QObject *authGate = window->findChild<QObject *>(QStringLiteral("authGate"));
    ASSERT_TRUE(waitUntil([&] { return authGate->property("screenShown").toBool(); }, 30000));
    QQuickItem *emailInput = named("emailField")->property("input").value<QQuickItem *>();
    ASSERT_TRUE(emailInput);
    EXPECT_TRUE(waitUntil([&] { return emailInput->hasActiveFocus(); }, 5000));

    // Create Account: the picker's page reports the choice, the form follows.
    QQuickItem *login = named("loginView");
    ASSERT_TRUE(login);
    QObject *form = login->property("model").value<QObject *>();
    ASSERT_TRUE(form);
    QQuickItem *picker = named("modePicker");
    ASSERT_TRUE(picker);
    QMetaObject::invokeMethod(picker, "picked", Q_ARG(QString, QStringLiteral("Create Account")));
    ASSERT_TRUE(waitUntil([&] { return form->property("mode").toString() == "Create Account"; }, 5000));

    typeInto("emailField", kEmail);
    typeInto("passwordField", kPassword);
    EXPECT_EQ(form->property("email").toString(), kEmail);
    EXPECT_EQ(form->property("password").toString(), kPassword);
    // Born in March 2010: sixteen, so the guardian box is asked for.
    pickFromMenu("birthMonthMenu", QLocale().standaloneMonthName(3));
    pickFromMenu("birthYearMenu", QStringLiteral("2010"));
    ASSERT_TRUE(waitUntil([&] { return checkboxTick("guardianCheckbox") && checkboxTick("guardianCheckbox")->isVisible(); }, 5000));
    click(checkboxTick("termsCheckbox"));
    click(checkboxTick("guardianCheckbox"));
    ASSERT_TRUE(waitUntil([&] { return form->property("canSubmit").toBool(); }, 5000))
        << "agrees " << form->property("agreesToTerms").toBool() << " guardian " << form->property("guardianAgrees").toBool();
    shoot("e2e-create-account");
    checkScreen({"DATE OF BIRTH", "Create Account", "2010", "Continue with Google"});

    click(named("submitButton"));
    ASSERT_TRUE(waitUntil([&] { return auth->phase().is(AuthPhase::NeedsEmailCode); }, 20000))
        << qPrintable(auth->errorMessageText());

    // The code from the backend's outbox, typed into the code field's page.
    ASSERT_TRUE(waitUntil([&] { return !backend.lastCode(kEmail).isEmpty(); }, 10000));
    const QString code = backend.lastCode(kEmail);
    QQuickItem *codeField = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (codeField = named("codeField")) != nullptr; }, 10000));
    QQuickItem *host = nullptr;
    for (QQuickItem *i : codeField->findChildren<QQuickItem *>())
        if (i->property("channelConnected").isValid() && i->property("page").toString() == "codeslots")
            host = i;
    ASSERT_TRUE(host);
    ASSERT_TRUE(waitUntil([&] { return host->property("shown").toBool() && host->property("channelConnected").toBool(); }, 60000));
    QObject *view = nullptr;
    for (QObject *o : codeField->findChildren<QObject *>())
        if (QByteArray(o->metaObject()->className()).contains("WebEngineView"))
            view = o;
    ASSERT_TRUE(view);
    shoot("e2e-code");
    checkScreen({"Check your email", kEmail, "Send a new code", "Use a different account"});
    QMetaObject::invokeMethod(view, "runJavaScript",
                              Q_ARG(QString,
                                    QStringLiteral(
                                        "var e = document.getElementById('entry'); e.value = '%1'; e.dispatchEvent(new Event('input'));")
                                        .arg(code)));

    // Signed in: the gate shows the loader until the account is activated, then the main content
    // (the form's birth date and agreement settle consent), with the welcome receipt over it.
    ASSERT_TRUE(waitUntil([&] { return auth->phase().is(AuthPhase::SignedIn); }, 20000)) << qPrintable(auth->errorMessageText());
    const QString userID = auth->user()->id;
    ASSERT_TRUE(waitUntil([&] { return gate->screen() == AuthGateModel::Screen::Main; }, 20000)) << screenKey();
    EXPECT_EQ(gate->activatedUserIDText(), userID);
    EXPECT_EQ(standInAccount()->userID(), std::optional<QString>(userID));
    EXPECT_TRUE(ageGate->hasCompletedConsent());
    EXPECT_EQ(MeboAppStateManager::shared()->displayName(), QStringLiteral("Student"));
    ASSERT_TRUE(waitUntil([&] { return named("page:dashboard") != nullptr; }, 20000));
    // The fresh sign-in brought the welcome receipt over the window.
    QStringList shown;
    for (const auto &o : overlays)
        shown.append(nameOf(o));
    ASSERT_TRUE(overlays.contains(IntroHostModel::Overlay::Receipt)) << qPrintable(shown.join(" "));
    if (overlay() == IntroHostModel::Overlay::Receipt) {
        // Once the printer has slid up it prints; a click skips it all, and the dashboard is
        // what the student sees.
        settleFor(1800);
        QImage receipt = shoot("e2e-receipt");
        EXPECT_GT(inkedPixels(receipt, QRect(410, 60, 320, 500), QColor(8, 8, 11)), 300) << "the receipt scene draws";
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(570, 370));
    }
    ASSERT_TRUE(waitUntil([&] { return overlay() == IntroHostModel::Overlay::Empty; }, 10000));
    QQuickItem *dashboard = named("page:dashboard");
    ASSERT_TRUE(dashboard);
    const QRect dashboardRect = dashboard->mapRectToScene(QRectF(0, 0, dashboard->width(), dashboard->height())).toRect();
    EXPECT_TRUE(waitUntil([&] { return inkedPixels(shoot("e2e-dashboard"), dashboardRect, QColor(0x0b, 0x0b, 0x0f)) > 2000; }, 20000))
        << "the dashboard draws";

    // Signing out shows the sign-in screen again; the account's data stay in scope.
    bool signedOut = false;
    auth->signOut(QStringLiteral("local"), AuthManager::Done([&] { signedOut = true; }));
    ASSERT_TRUE(waitUntil([&] { return signedOut && named("gateSignIn") != nullptr; }, 20000)) << screenKey();
    EXPECT_EQ(gate->screen(), AuthGateModel::Screen::SignIn);
    EXPECT_TRUE(waitUntil([&] { return named("page:dashboard") == nullptr; }, 5000)) << "the main content goes";
    EXPECT_EQ(standInAccount()->userID(), std::optional<QString>(userID));
    QQuickItem *again = named("loginView");
    ASSERT_TRUE(again);
    QObject *freshForm = again->property("model").value<QObject *>();
    ASSERT_TRUE(freshForm);
    EXPECT_EQ(freshForm->property("card").value<LoginViewModel::Card>(), LoginViewModel::Card::SignIn);
    // The screen shows itself once its pages have loaded.
    EXPECT_TRUE(
        waitUntil([&] { return inkedPixels(shoot("e2e-signed-out"), QRect(370, 150, 400, 450), QColor(0x0b, 0x0b, 0x0f)) > 2000; },
                  20000))
        << "the sign-in screen draws";
    checkScreen({"Sarvel", "Deep work, on your terms.", "EMAIL", "PASSWORD", "Forgot password?", "Sign In"});
}

// The first start, as a student sees it: from the window's first frame, every frame shows either
// the padlock or the sign-in screen whole, never a blank window or empty cards; the time from the
// first frame until the screen takes input is printed for the report.
TEST_F(SignInEndToEnd, FirstStartShowsThePadlockUntilTheSignInScreenIsWhole)
{
    QElapsedTimer sinceFirstFrame;
    int blankFrames = 0;
    int padlockFrames = 0;
    openWindow();
    QObject *authGate = window->findChild<QObject *>(QStringLiteral("authGate"));
    ASSERT_TRUE(authGate);
    // Checked on the GUI thread before each frame is drawn.
    QObject::connect(window.get(), &QQuickWindow::afterAnimating, window.get(), [&] {
        if (!sinceFirstFrame.isValid())
            sinceFirstFrame.start();
        QQuickItem *padlock = named("gateLoader");
        if (padlock && padlock->isVisible()) {
            ++padlockFrames;
            return;
        }
        if (!authGate->property("screenShown").toBool())
            ++blankFrames;
    });
    // Under the padlock the unseen screen takes no click or key.
    int reachableUnseen = 0;
    QObject::connect(window.get(), &QQuickWindow::afterAnimating, window.get(), [&] {
        QQuickItem *padlock = named("gateLoader");
        QQuickItem *screen = named("gateSignIn");
        if (padlock && padlock->isVisible() && screen && screen->isEnabled())
            ++reachableUnseen;
    });
    qint64 shownAfter = -1;
    QObject::connect(authGate, SIGNAL(shown()), window.get(), SLOT(requestUpdate()));
    ASSERT_TRUE(waitUntil(
        [&] {
            if (shownAfter < 0 && authGate->property("screenShown").toBool() && sinceFirstFrame.isValid())
                shownAfter = sinceFirstFrame.elapsed();
            return shownAfter >= 0;
        },
        30000))
        << screenKey();
    EXPECT_EQ(gate->screen(), AuthGateModel::Screen::SignIn);
    EXPECT_GT(padlockFrames, 0) << "the first frames show the padlock";
    EXPECT_EQ(blankFrames, 0) << "frames with neither the padlock nor the whole sign-in screen";
    EXPECT_EQ(reachableUnseen, 0) << "frames in which the screen under the padlock took input";
    std::printf("sign-in screen shown whole %lld ms after the first frame\n", static_cast<long long>(shownAfter));

    // The cards are drawn when the padlock goes: the picker, the fields and the button have ink.
    if (overlay() == IntroHostModel::Overlay::Reveal)
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(570, 370));
    ASSERT_TRUE(waitUntil([&] { return overlay() == IntroHostModel::Overlay::Empty; }, 10000));
    QQuickItem *card = named("phaseCard");
    ASSERT_TRUE(card);
    const QRect cardRect = card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).toRect();
    EXPECT_GT(inkedPixels(shoot("e2e-first-start"), cardRect, QColor(0x0b, 0x0b, 0x0f)), 4000);
    checkScreen({"Sarvel", "Deep work, on your terms.", "EMAIL", "PASSWORD", "Forgot password?", "Sign In", "Continue with Google"});
    QQuickItem *picker = named("modePicker");
    ASSERT_TRUE(picker);
    for (QQuickItem *i : picker->findChildren<QQuickItem *>())
        if (i->property("page").toString() == "jelly") {
            EXPECT_TRUE(i->property("shown").toBool()) << "the mode picker's page had not shown";
        }
}

#endif
