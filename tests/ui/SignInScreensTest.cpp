// The sign-in, consent, legal and intro screens drawn on a real X server with the web engine.
// Run by the "signin_screens_xvfb" test; skipped in the plain offscreen run. The pictures are
// kept where SARVEL_SIGNIN_SHOT_DIR points.
#include "AppFont.h"
#include "FakeAuthManager.h"
#include "FrameLog.h"
#include "ScreenshotChecks.h"

#include "StandInServices.h"
#include "SignatureText.h"
#include "account/AgeGate.h"
#include "design/SignatureRules.h"
#include "signin/IntroHostModel.h"
#include "signin/LoginViewModel.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFont>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {

const QString kSvg = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"21\" height=\"21\" shape-rendering=\"crispEdges\">"
    "<rect width=\"21\" height=\"21\" fill=\"#fff\"/>"
    "<path d=\"M0 0h7v7h-7zM14 0h7v7h-7zM0 14h7v7h-7zM9 9h3v3h-3zM15 15h2v2h-2zM9 2h2v4h-2zM2 9h4v2h-4z\" fill=\"#000\"/>"
    "<path d=\"M1 1h5v5h-5zM15 1h5v5h-5zM1 15h5v5h-5z\" fill=\"#fff\"/><path d=\"M2 2h3v3h-3zM16 2h3v3h-3zM2 16h3v3h-3z\" fill=\"#000\"/></svg>");

} // namespace

class SignInScreens : public ScreenshotTest
{
protected:
    SignInScreens() : ScreenshotTest("SARVEL_SIGNIN_SHOTS", "SARVEL_SIGNIN_SHOT_DIR") { shotSettleMs = 700; }

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        Clock::setShared(&clock);
        AccountService::setShared(&auth);
        AgeGate::setShared(&gate);
        auth.setPhase(AuthPhase::signedOut());
        shareSession(&auth);
        // The handwriting's clock stands still too, until a test moves it; each test is a launch.
        SignatureText::setTimeSource([this] { return writingMs.load(); });
        SignatureRules::played().clear();
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        SignatureText::setTimeSource(nullptr);
        AgeGate::setShared(nullptr);
        AccountService::setShared(nullptr);
        Clock::setShared(nullptr);
        standInAccount()->setUserID(std::nullopt);
        ScreenshotTest::TearDown();
    }
    void load(const QByteArray &body, QSize size = {1140, 740}) { ScreenshotTest::load(body, size); }
    QObject *model(const char *name) const { return named(name)->property("model").value<QObject *>(); }
    // Moves the reveal's clock and the handwriting's together, as time passes for both.
    void step(IntroHostModel *intro, int ms)
    {
        clock.advance(ms);
        writingMs += ms;
        intro->tick();
    }
    // Puts one frame on screen and lets the window hear of it.
    void drawFrame()
    {
        QSignalSpy swapped(window.get(), &QQuickWindow::frameSwapped);
        window->update();
        ASSERT_TRUE(swapped.wait(10000)) << "no frame was drawn";
        QCoreApplication::processEvents();
    }
    std::atomic<qint64> writingMs{0};
    // The legal reader the screen opened, once it shows; none after five seconds.
    QQuickWindow *openedReader()
    {
        QQuickWindow *reader = nullptr;
        settleUntil(
            [&] {
                for (QWindow *w : QGuiApplication::topLevelWindows())
                    if (w->objectName() == QLatin1String("legalReader") && w->isVisible())
                        reader = qobject_cast<QQuickWindow *>(w);
                return reader != nullptr;
            },
            5000);
        return reader;
    }
    // Waits until every web page under `name` shows itself.
    void waitPages(const char *name)
    {
        ASSERT_TRUE(named(name)) << name;
        ASSERT_TRUE(waitPagesShown(name)) << name << ": a page never showed";
    }
    // The card of the sign-in screen must draw, over a background that is not flat.
    void expectCard(const QImage &shot)
    {
        const QRect card = rectOf("phaseCard");
        ASSERT_FALSE(card.isEmpty());
        EXPECT_GT(inkedPixels(shot, card, shot.pixelColor(card.center().x(), card.top() + 4)), 600);
    }
    // At the window's smallest size and at a wide one: the card draws, shows `keys` and nothing
    // in it is cut, stock or outside it.
    void checkBothSizes(const QString &shot, const QStringList &keys, const ScreenCheckOptions &options = {})
    {
        for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
            SCOPED_TRACE(qPrintable(shot + QStringLiteral(" at %1x%2").arg(size.width()).arg(size.height())));
            window->resize(size);
            waitPages("subject");
            expectCard(shoot(shot + QStringLiteral("-%1").arg(size.width())));
            checkScreen(keys, options);
        }
    }

    ManualClock clock{QDateTime(QDate(2026, 6, 15), QTime(12, 0))};
    FakeAuthManager auth;
    AgeGate gate{&clock, prefs(), standInAccount(), &auth};
};

TEST_F(SignInScreens, SignInCard)
{
    load("LoginView { objectName: 'subject'; anchors.fill: parent }");
    QObject *m = model("subject");
    m->setProperty("email", "ada@example.org");
    m->setProperty("password", "secret");
    auth.setErrorMessage(QStringLiteral("Email or password is incorrect."));
    checkBothSizes("signin-card",
                   {"Sarvel", "Deep work, on your terms.", "EMAIL", "PASSWORD", "Forgot password?",
                    "Email or password is incorrect.", "Sign In", "Continue with Google"});
}

// The sign-in screen as the gate shows it, at the window's smallest and a wide size, its web engine
// just started: in every frame in which the card shows, its "Sign In / Create Account" picker is
// drawn whole, by the picker itself until its page is ready and by the page after; the card's
// first frame shows both choices.
TEST_F(SignInScreens, ModePickerStandsWithItsCard)
{
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        load("property bool go: false\n"
             "Loader { anchors.fill: parent; active: go; sourceComponent: Component { AuthGateSignIn { objectName: 'subject' } } }",
             size);
        struct Frame
        {
            double card = 0;
            double choices = 0;
            double scrollBar = 0;
        };
        FrameLog<Frame> log(window.get(), [this] {
            QQuickItem *picker = named("modePicker");
            double bar = 0;
            if (QQuickItem *scroller = named("signInScroller"))
                for (QQuickItem *i : scroller->findChildren<QQuickItem *>())
                    if (QByteArray(i->metaObject()->className()).contains("ScrollBar"))
                        bar = std::max(bar, shownOpacity(i->property("contentItem").value<QQuickItem *>()));
            return Frame{shownOpacity(named("phaseCard")), picker ? pickerChoicesDrawn(picker) : 0, bar};
        });
        window->setProperty("go", true);
        QImage first;
        ASSERT_TRUE(settleUntil(
            [&] {
                if (shownOpacity(named("phaseCard")) < 0.9)
                    return false;
                first = window->grabWindow().convertToFormat(QImage::Format_RGB32);
                return true;
            },
            60000, 5));
        const QString dir = qEnvironmentVariable("SARVEL_SIGNIN_SHOT_DIR");
        if (!dir.isEmpty())
            first.save(dir + QStringLiteral("/signin-card-first-frame-%1x%2.png").arg(size.width()).arg(size.height()));
        const QRect picker = rectOf("modePicker");
        ASSERT_FALSE(picker.isEmpty());
        // The unchosen choice's words are light grey; the fibres behind the glass card are purple.
        int words = 0;
        const QColor card = first.pixelColor(picker.left() + 2, picker.top() - 6);
        for (int y = picker.top(); y <= picker.bottom(); ++y)
            for (int x = picker.left(); x <= picker.right(); ++x) {
                const QColor c = first.pixelColor(x, y);
                const int low = std::min({c.red(), c.green(), c.blue()}), high = std::max({c.red(), c.green(), c.blue()});
                words += low > std::max({card.red(), card.green(), card.blue()}) + 70 && high - low < 40;
            }
        EXPECT_GT(words, 40) << "the picker's choices are not drawn as the card comes";

        ASSERT_TRUE(settleUntil([&] { return pickerPageShown(named("modePicker")) >= 1; }, 60000))
            << "the picker's page never showed";
        int cardFrames = 0;
        for (const Frame &f : log.frames) {
            // The card fits the window at both sizes: no scroll bar shows, not even as it is built.
            EXPECT_LT(f.scrollBar, 0.01) << "a scroll bar shows at the screen's edge";
            if (f.card <= 0.01)
                continue;
            ++cardFrames;
            EXPECT_GE(f.choices, 0.99) << "a frame shows the card with " << f.choices << " of its picker";
        }
        EXPECT_GT(cardFrames, 1);
        checkScreen({"Sign In", "Continue with Google"});
    }
}

TEST_F(SignInScreens, CreateAccountCardForAMinor)
{
    load("LoginView { objectName: 'subject'; anchors.fill: parent }", {1140, 900});
    QObject *m = model("subject");
    QMetaObject::invokeMethod(m, "pickMode", Q_ARG(QString, "Create Account"));
    m->setProperty("email", "new@example.org");
    m->setProperty("password", "kettle");
    m->setProperty("birthMonth", 3);
    m->setProperty("birthYear", 2010);
    m->setProperty("agreesToTerms", true);
    EXPECT_TRUE(m->property("showsGuardianBox").toBool());
    checkBothSizes("signup-card", {"DATE OF BIRTH", "2010", "Create Account", "Continue with Google"});
}

// Creating an account at 13 to 17, with the guardian's box, at the window's smallest size: the
// title and the whole card stand inside the window, with nothing to scroll and no scroll bar.
TEST_F(SignInScreens, CreateAccountForAMinorFitsTheWindow)
{
    load("LoginView { objectName: 'subject'; anchors.fill: parent }");
    QObject *m = model("subject");
    QMetaObject::invokeMethod(m, "pickMode", Q_ARG(QString, "Create Account"));
    m->setProperty("email", "new.student@school.example.edu");
    m->setProperty("password", "kettle");
    m->setProperty("birthMonth", 3);
    m->setProperty("birthYear", QDate::currentDate().year() - 15);
    m->setProperty("agreesToTerms", true);
    ASSERT_TRUE(m->property("showsGuardianBox").toBool());
    waitPages("subject");
    settleUntilStill(window.get());
    shoot("signup-minor-1140x740");
    const QRect card = rectOf("phaseCard");
    ASSERT_FALSE(card.isEmpty());
    EXPECT_GE(card.top(), 0);
    EXPECT_LE(card.bottom(), window->height() - 1)
        << "the card runs " << card.bottom() - window->height() + 1 << " past the window's foot";
    QQuickItem *scroller = named("subject")->findChild<QQuickItem *>(QStringLiteral("signInScroller"));
    ASSERT_TRUE(scroller);
    EXPECT_LE(scroller->property("contentHeight").toReal(), scroller->height()) << "the screen scrolls";
    checkScreen({"Sarvel", "DATE OF BIRTH", "My parent or guardian has read the", "Create Account", "Continue with Google"});

    // A message line under the boxes still fits.
    auth.setErrorMessage(LoginViewModel::invalidEmailText);
    settleUntilStill(window.get());
    shoot("signup-minor-message-1140x740");
    EXPECT_LE(rectOf("phaseCard").bottom(), window->height() - 1);
    EXPECT_LE(scroller->property("contentHeight").toReal(), scroller->height()) << "the screen scrolls with a message";
    checkScreen({"Enter a valid email address.", "Create Account"});
}

// The meter's room is kept from the start of create-account mode: the first character of a
// password brings it in without moving the controls below (a click aimed at them still lands).
TEST_F(SignInScreens, TheStrengthMeterMovesNothingBelowIt)
{
    load("LoginView { objectName: 'subject'; anchors.fill: parent }");
    QObject *m = model("subject");
    QMetaObject::invokeMethod(m, "pickMode", Q_ARG(QString, "Create Account"));
    m->setProperty("email", "new@example.org");
    waitPages("subject");
    settleFor(400);
    const QRect before = rectOf("submitButton");
    ASSERT_FALSE(before.isEmpty());
    EXPECT_TRUE(rectOf("strengthMeter").isEmpty() || named("strengthMeter")->opacity() == 0);
    m->setProperty("password", "k");
    settleFor(400);
    shoot("signup-meter");
    EXPECT_EQ(named("strengthMeter")->opacity(), 1);
    EXPECT_EQ(rectOf("submitButton"), before) << "the form moved when the meter came in";
    checkScreen({"Very weak", "Create Account"});
}

// "Continue with Google?" is the dark confirmation with the full message; Escape closes it and
// starts nothing, Return continues.
TEST_F(SignInScreens, GoogleConfirmationIsDarkAndAnswersTheKeys)
{
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        SCOPED_TRACE(qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        load("LoginView { objectName: 'subject'; anchors.fill: parent }", size);
        waitPages("subject");
        QObject *m = model("subject");
        auth.calls.clear();
        QObject *dialog = window->findChild<QObject *>(QStringLiteral("googleConfirmation"));
        ASSERT_TRUE(dialog);
        QMetaObject::invokeMethod(m, "askGoogle");
        ASSERT_TRUE(settleUntil([&] { return dialog->property("opened").toBool(); }, 3000));
        const QImage shot = shoot(QStringLiteral("google-confirmation-%1").arg(size.width()));
        checkScreen({"Continue with Google?", "Google will share your name, email address and profile picture with Sarvel.",
                     "Cancel", "Continue"});
        // Drawn dark: the middle of the box is no white stock dialog.
        const QColor middle = shot.pixelColor(size.width() / 2, size.height() / 2);
        EXPECT_LT(middle.lightness(), 80) << qPrintable(middle.name());

        QTest::keyClick(window.get(), Qt::Key_Escape);
        ASSERT_TRUE(settleUntil([&] { return !dialog->property("visible").toBool(); }, 3000));
        EXPECT_FALSE(m->property("showingGoogleInfo").toBool());
        EXPECT_TRUE(auth.calls.isEmpty()) << qPrintable(auth.calls.join(", "));

        QMetaObject::invokeMethod(m, "askGoogle");
        ASSERT_TRUE(settleUntil([&] { return dialog->property("opened").toBool(); }, 3000));
        QTest::keyClick(window.get(), Qt::Key_Return);
        ASSERT_TRUE(settleUntil([&] { return !dialog->property("visible").toBool(); }, 3000));
        EXPECT_EQ(auth.calls, QStringList{"signInWithGoogle"});
    }
}

TEST_F(SignInScreens, CodeAndResetCards)
{
    const struct
    {
        const char *shot;
        AuthPhase phase;
        QStringList keys;
    } cases[] = {
        {"code-card-email",
         AuthPhase::needsEmailCode("ada@example.org", true),
         {"Check your email", "ada@example.org", "A new code is on its way.", "Send a new code", "Use a different account",
          "No email after a minute?"}},
        {"code-card-authenticator", AuthPhase::needsMFA("f1"), {"Enter your code", "Use a different account"}},
        {"reset-card-code",
         AuthPhase::resetCode("ada@example.org"),
         {"Check your email", "ada@example.org", "A new code is on its way.", "Send a new code", "Back to sign in"}},
        {"reset-card-authenticator",
         AuthPhase::resetMFA("ada@example.org", "f1"),
         {"Enter your authenticator code", "Back to sign in"}},
        {"reset-card-new-password",
         AuthPhase::resetNewPassword("ada@example.org"),
         {"Choose a new password", "NEW PASSWORD", "Save New Password", "Back to sign in"}},
    };
    load("LoginView { objectName: 'subject'; anchors.fill: parent }");
    for (const auto &c : cases) {
        auth.setPhase(c.phase);
        auth.setNoticeMessage(QStringLiteral("A new code is on its way."));
        if (c.phase.is(AuthPhase::ResetNewPassword))
            model("subject")->setProperty("newPassword", "Kettle-Orbit");
        checkBothSizes(c.shot, c.keys);
    }
}

TEST_F(SignInScreens, ConsentGate)
{
    standInAccount()->setUserID(QStringLiteral("user-1"));
    load("ConsentGateView { objectName: 'subject'; anchors.fill: parent }");
    QObject *m = model("subject");
    m->setProperty("month", 3);
    m->setProperty("year", 2011);
    QImage shot = shoot("consent-gate");
    const QRect card = rectOf("consentCard");
    EXPECT_GT(inkedPixels(shot, card, QColor(8, 8, 11)), 1500);
    checkScreen({"One more step", "Before you start, tell us your date of birth and agree to Sarvel's terms.", "DATE OF BIRTH",
                 "Sign Out", "Continue"});

    m->setProperty("month", 6);
    m->setProperty("year", 2013);
    m->setProperty("agrees", true);
    QMetaObject::invokeMethod(m, "confirm");
    shot = shoot("consent-gate-refused");
    EXPECT_GT(inkedPixels(shot, rectOf("consentCard"), QColor(8, 8, 11)), 300);
}

TEST_F(SignInScreens, LegalReader)
{
    load("LoginView { objectName: 'subject'; anchors.fill: parent }");
    model("subject")->setProperty("openDocument", "PRIVACY_POLICY");
    QQuickWindow *reader = openedReader();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->size(), QSize(860, 780));
    const QImage shot = shoot("legal-reader", 1500, reader);
    EXPECT_GT(inkedPixels(shot, QRect(0, 120, 860, 600), QColor(11, 11, 15)), 3000);
    checkScreen({"What stays on this computer"}, {}, reader);
    // A section's heading is drawn as one: large, above the prose's size.
    QQuickItem *heading = nullptr;
    for (QList<QQuickItem *> queue{reader->contentItem()}; !queue.isEmpty() && !heading;) {
        QQuickItem *item = queue.takeFirst();
        if (item->isVisible() && item->property("text").toString().contains(QLatin1String("What stays on this computer")))
            heading = item;
        queue += item->childItems();
    }
    ASSERT_TRUE(heading);
    const QFont font = heading->property("font").value<QFont>();
    EXPECT_EQ(font, AppFont::shared()->appFont(17, AppFont::Bold)) << "drawn as a small heading or as prose";
}

// Opened from a window low on the screen, the reader still stands over it and inside the screen,
// whole: not centred on its opener past the screen's foot.
TEST_F(SignInScreens, LegalReaderStaysInsideTheScreen)
{
    load("LoginView { objectName: 'subject'; anchors.fill: parent }");
    QScreen *screen = window->screen();
    ASSERT_TRUE(screen);
    const QRect area = screen->availableGeometry();
    window->setPosition(area.left() + 200, area.bottom() - 400);
    ASSERT_TRUE(settleUntil([&] { return window->y() == area.bottom() - 400; }, 3000));
    model("subject")->setProperty("openDocument", "TERMS_OF_SERVICE");
    QQuickWindow *reader = openedReader();
    ASSERT_TRUE(reader);
    settleFor(300);
    EXPECT_EQ(reader->size(), QSize(860, 780));
    EXPECT_TRUE(area.contains(reader->frameGeometry())) << "the reader stands at " << reader->frameGeometry().y() << " to "
                                                        << reader->frameGeometry().bottom() << " on a screen of " << area.height();
    EXPECT_NEAR(reader->geometry().center().x(), window->geometry().center().x(), 1) << "not over its opener";
}

// The Terms over the sign-in screen at the window's smallest size and a wide one: a bracketed
// placeholder before a later link stays text and the later links stay links; the link to the
// privacy policy's file, clicked, opens that document here, at its top, and nothing outside.
TEST_F(SignInScreens, LegalReaderTermsAndAFollowedDocumentLink)
{
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        load("LoginView { objectName: 'subject'; anchors.fill: parent }", size);
        model("subject")->setProperty("openDocument", "TERMS_OF_SERVICE");
        QQuickWindow *reader = openedReader();
        ASSERT_TRUE(reader);
        const QString width = QString::number(size.width());
        const auto find = [&](const char *name) { return reader->findChild<QQuickItem *>(QLatin1String(name)); };
        // The selectable prose showing `words`, and its text as shown.
        const auto prose = [&](const QString &words, QString *shown) -> QQuickItem * {
            for (QList<QQuickItem *> queue{reader->contentItem()}; !queue.isEmpty();) {
                QQuickItem *item = queue.takeFirst();
                queue += item->childItems();
                if (!item->inherits("QQuickTextEdit"))
                    continue;
                QMetaObject::invokeMethod(item, "getText", Q_RETURN_ARG(QString, *shown), Q_ARG(int, 0),
                                          Q_ARG(int, item->property("length").toInt()));
                if (shown->contains(words))
                    return item;
            }
            return nullptr;
        };
        const QImage terms = shoot("legal-reader-terms-" + width, 1500, reader);
        EXPECT_GT(inkedPixels(terms, QRect(0, 120, reader->width(), reader->height() - 160), QColor(11, 11, 15)), 3000);
        checkScreen({"Terms of Service", "Draft under legal review. Details in [brackets] will be filled in before release.",
                     "These terms are an agreement between you and [Company Name] (\"we\") about your use of Sarvel",
                     "you agree to them, and to the Privacy Policy and the Acceptable Use Policy."},
                    {}, reader);
        QString shown;
        QQuickItem *opening = prose(QStringLiteral("[Company Name] (\"we\")"), &shown);
        ASSERT_TRUE(opening);
        EXPECT_FALSE(shown.contains(QLatin1String("](sarvel-legal:"))) << "a link's markup is on screen";
        EXPECT_EQ(opening->property("text").toString().count(QStringLiteral("<a href=")), 2);

        // The link to the privacy policy's file, scrolled into view and clicked.
        QQuickItem *seeAlso = prose(QStringLiteral("See the Privacy Policy for the details."), &shown);
        ASSERT_TRUE(seeAlso);
        QQuickItem *scroll = find("readerScroll");
        ASSERT_TRUE(scroll);
        auto *content = scroll->property("contentItem").value<QQuickItem *>();
        scroll->setProperty("contentY", std::max<qreal>(0, seeAlso->mapToItem(content, QPointF()).y() - 120));
        settleFor(300);
        QRectF glyph;
        QMetaObject::invokeMethod(seeAlso, "positionToRectangle", Q_RETURN_ARG(QRectF, glyph),
                                  Q_ARG(int, int(shown.indexOf(QLatin1String("Privacy Policy for"))) + 3));
        const QPointF at = seeAlso->mapToScene(glyph.center());
        QString link;
        QMetaObject::invokeMethod(seeAlso, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, glyph.center().x()),
                                  Q_ARG(qreal, glyph.center().y()));
        EXPECT_EQ(link, QStringLiteral("sarvel-legal:privacy"));
        shoot("legal-reader-link-" + width, 300, reader);
        QTest::mouseClick(reader, Qt::LeftButton, Qt::NoModifier, at.toPoint());
        ASSERT_TRUE(settleUntil([&] { return find("readerTitle")->property("text").toString() == "Privacy Policy"; }, 5000))
            << "the link opened nothing here";
        EXPECT_EQ(scroll->property("contentY").toReal(), 0.0) << "the new document starts at its top";
        EXPECT_TRUE(reader->isVisible());
        const QImage privacy = shoot("legal-reader-followed-" + width, 800, reader);
        EXPECT_GT(inkedPixels(privacy, QRect(0, 120, reader->width(), reader->height() - 160), QColor(11, 11, 15)), 3000);
        checkScreen({"Privacy Policy", "Sarvel is built to keep your data on your computer."}, {}, reader);
        closeScene();
    }
}

TEST_F(SignInScreens, LaunchReveal)
{
    load("IntroHost { objectName: 'subject'; anchors.fill: parent; Rectangle { anchors.fill: parent; color: '#203040' } }");
    auto *intro = qobject_cast<IntroHostModel *>(model("subject"));
    ASSERT_TRUE(intro);
    // The clock stands still, so however slowly the picture settles the reveal has not moved on;
    // the name's own clock is past its writing.
    writingMs = 2000;
    drawFrame();
    const QImage shot = shoot("launch-reveal", 1000);
    ASSERT_TRUE(intro->isPlaying());
    EXPECT_FALSE(intro->taglineShown());
    // The card covers the content, and the name is written on it.
    EXPECT_GT(inkedPixels(shot, QRect(40, 40, 200, 100), QColor(0x20, 0x30, 0x40)), 2000);
    EXPECT_GT(inkedPixels(shot, QRect(420, 300, 300, 140), shot.pixelColor(100, 100)), 40);
    checkScreen({"Sarvel"});

    // Just before the tagline's moment nothing changes; at it the tagline shows.
    clock.advance(intro->taglineAtMs() - 1);
    intro->tick();
    EXPECT_FALSE(intro->taglineShown());
    clock.advance(1);
    intro->tick();
    EXPECT_TRUE(intro->taglineShown());
    EXPECT_FALSE(intro->isLeaving());

    // Then the fade-out, and the overlay goes once it has run.
    clock.advance(intro->leaveAtMs() - intro->taglineAtMs());
    intro->tick();
    ASSERT_TRUE(intro->isLeaving());
    EXPECT_EQ(intro->overlay(), IntroHostModel::Overlay::Reveal);
    QSignalSpy finished(intro, &IntroHostModel::revealFinished);
    clock.advance(intro->fadeOutMs());
    intro->tick();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(intro->overlay(), IntroHostModel::Overlay::Empty);
}

namespace {
// The ink of the whole name as the fill draws it, in pixels.
int wholeNameInk()
{
    const SignatureOutline &o = SignatureGlyphs::make(QStringLiteral("Sarvel"), 60);
    QImage whole(o.size.toSize(), QImage::Format_RGB32);
    whole.fill(Qt::black);
    QPainter p(&whole);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(o.path, Qt::white);
    p.end();
    return inkedPixels(whole, whole.rect(), Qt::black, 1);
}
} // namespace

// A loaded machine draws the reveal at 5 frames a second and then stalls for two seconds while
// the name is half written: the fade waits for a frame that shows the whole name, and that frame
// shows it whole.
TEST_F(SignInScreens, LaunchRevealWritesTheWholeNameBeforeItFades)
{
    load("IntroHost { objectName: 'subject'; anchors.fill: parent; Rectangle { anchors.fill: parent; color: '#203040' } }");
    auto *intro = qobject_cast<IntroHostModel *>(model("subject"));
    auto *name = qobject_cast<SignatureText *>(named("launchRevealName"));
    ASSERT_TRUE(intro && name);
    ASSERT_TRUE(intro->isPlaying());
    const QRect nameRect = rectOf("launchRevealName");
    const QColor card = window->grabWindow().pixelColor(nameRect.left() - 30, nameRect.center().y());
    const int whole = wholeNameInk();

    // Five frames a second up to 0.6 s: "Sa" and a little more.
    for (int i = 0; i < 3; ++i) {
        step(intro, 200);
        drawFrame();
    }
    const QImage half = window->grabWindow();
    const int halfInk = inkedPixels(half, nameRect, card, 1);
    EXPECT_GT(name->drawnStroke(), 0.05);
    EXPECT_LT(name->drawnStroke(), 0.6);
    EXPECT_FALSE(name->written());

    // The machine stalls: two seconds pass with no frame, past the fade's time.
    step(intro, 2000);
    EXPECT_FALSE(intro->isLeaving()) << "the fade began over a half-written name";

    // The next frame shows the whole name; only then does the fade begin.
    bool wholeAtFade = false;
    QObject::connect(intro, &IntroHostModel::revealChanged, name, [&] {
        if (intro->isLeaving() && !wholeAtFade)
            wholeAtFade = name->written() && name->drawnStroke() == 1.0;
    });
    const QImage last = window->grabWindow(); // what the next frame draws
    drawFrame();
    EXPECT_TRUE(name->written());
    EXPECT_TRUE(intro->isLeaving());
    EXPECT_TRUE(wholeAtFade) << "the last frame before the fade did not show the whole name";
    const QString dir = qEnvironmentVariable("SARVEL_SIGNIN_SHOT_DIR");
    if (!dir.isEmpty()) {
        half.save(dir + QStringLiteral("/launch-reveal-half-written.png"));
        last.save(dir + QStringLiteral("/launch-reveal-last-frame.png"));
    }
    const int lastInk = inkedPixels(last, nameRect, card, 1);
    EXPECT_GT(lastInk, whole * 9 / 10) << "the name's frame is not whole";
    EXPECT_LT(halfInk, lastInk / 2) << "the frames before the stall wrote more than half the name";
}

// The name's frames are drawn on the scene graph's own thread: it writes to its end while the GUI
// thread is busy (loading the sign-in screen, starting the web engine).
TEST_F(SignInScreens, LaunchRevealWritesWhileTheGuiThreadIsBusy)
{
    SignatureText::setTimeSource(nullptr); // the real clock
    load("IntroHost { objectName: 'subject'; anchors.fill: parent; Rectangle { anchors.fill: parent; color: '#203040' } }");
    auto *name = qobject_cast<SignatureText *>(named("launchRevealName"));
    ASSERT_TRUE(name);
    // The drawing thread reports after this test has returned too (the frame that wrote the name
    // whole ends after the wait below sees it), until the window goes: what it writes lives as long.
    auto drawing = std::make_shared<std::atomic<QThread *>>(nullptr);
    QObject::connect(
        window.get(), &QQuickWindow::afterRendering, window.get(), [drawing] { *drawing = QThread::currentThread(); },
        Qt::DirectConnection);
    drawFrame();
    if (drawing->load() == QThread::currentThread())
        GTEST_SKIP() << "this scene graph draws on the GUI thread: nothing can draw while it is busy";
    ASSERT_LT(name->drawnStroke(), 1.0);

    // The GUI thread is held until the name is whole on the drawing thread, or 30 s.
    QElapsedTimer busy;
    busy.start();
    while (name->drawnStroke() < 1.0 && busy.elapsed() < 30000)
        QThread::msleep(5);
    EXPECT_EQ(name->drawnStroke(), 1.0) << "the writing stood still while the GUI thread was busy";
    EXPECT_LT(busy.elapsed(), 30000);
}

TEST_F(SignInScreens, SettingsCards)
{
    standInAccount()->setUserID(QStringLiteral("user-1"));
    auth.enrollment = AuthEnrollment{"f1", "data:image/svg+xml;utf8," + QString::fromLatin1(QUrl::toPercentEncoding(kSvg)),
                                     "JBSWY3DPEHPK3PXP"};
    load("Column { x: 40; y: 30; spacing: 24\n"
         " TwoFactorCard { objectName: 'twoFactor'; width: 520 }\n"
         " LegalCard { objectName: 'legal'; width: 520 } }",
         {840, 1000});
    QMetaObject::invokeMethod(model("twoFactor"), "setUp");
    // Under the QR code where the card is narrow, beside it where it is wide.
    for (const int width : {520, 760}) {
        SCOPED_TRACE(width);
        named("twoFactor")->setWidth(width);
        named("legal")->setWidth(width);
        waitPages("twoFactor");
        const QImage shot = shoot("settings-cards-" + QString::number(width));
        EXPECT_GT(inkedPixels(shot, rectOf("twoFactor"), QColor(0x0b, 0x0b, 0x0f)), 1500);
        EXPECT_GT(inkedPixels(shot, rectOf("legal"), QColor(0x0b, 0x0b, 0x0f)), 1500);
        checkScreen({"Two-Factor Authentication",
                     "1. Scan the QR code in your authenticator app, or enter this key:", "2. Type the 6-digit code it shows:"});
        // The code field stands inside the card's padding.
        const QRect card = rectOf("twoFactor");
        const QRect code = rectOf("totpCodeField");
        ASSERT_FALSE(code.isEmpty());
        EXPECT_GE(code.left(), card.left() + 24);
        EXPECT_LE(code.right(), card.right() - 24);
        // The card ends 24 below what it shows, with no room left from the other layout.
        const int lowest = std::max(code.bottom(), rectOf("totpQrCode").bottom());
        EXPECT_LE(card.bottom() - lowest, 24 + 2);
    }
}
