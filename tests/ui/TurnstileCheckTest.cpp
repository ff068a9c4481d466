#include "AppFont.h"
#include "ScreenCheck.h"
#include "ScreenshotChecks.h"
#include "TestEnvironment.h"

#include "QmlEngineHost.h"
#include "TurnstileCheckWindow.h"
#include "account/TurnstileGate.h"

#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <functional>
#include <optional>

// The human check in the real web engine: the check page, the web channel, the navigation
// policy and the card, against the local backend's stand-in for the provider's script.

namespace {

bool turnstileRun()
{
    return qEnvironmentVariableIntValue("SARVEL_TURNSTILE_TEST") == 1;
}

struct TurnstileEngineSetUp
{
    TurnstileEngineSetUp()
    {
        if (turnstileRun())
            QtWebEngineQuick::initialize();
    }
} turnstileEngineSetUp;

const QColor kBackdrop(0x20, 0x20, 0x20);
const QColor kBoxAccent(0xf6, 0x82, 0x1f); // the stand-in box's border

int pixelsNear(const QImage &shot, const QRect &area, const QColor &colour, int tolerance)
{
    int count = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) <=
                tolerance)
                ++count;
        }
    return count;
}

void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runEventsUntil(const std::function<bool()> &done, int ms)
{
    for (int waited = 0; !done(); waited += 50) {
        if (waited >= ms)
            return false;
        runEventsFor(50);
    }
    return true;
}

} // namespace

class TurnstileCheck : public SarvelTest
{
protected:
    void SetUp() override
    {
        if (!turnstileRun())
            GTEST_SKIP() << "needs the web engine under an X server (the turnstile_xvfb test)";
        SarvelTest::SetUp();
        AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
        qputenv("SARVEL_PRODUCT_URL", "http://sarvel.localhost");
    }

    void TearDown() override
    {
        if (!turnstileRun())
            return;
        view.reset();
        stopProvider();
        for (const char *name : {"SARVEL_TURNSTILE_SITE_KEY", "SARVEL_TURNSTILE_URL", "SARVEL_PRODUCT_URL"})
            qunsetenv(name);
        SarvelTest::TearDown();
    }

    // The local backend, which also serves the provider's stand-in script.
    void startProvider(const QString &tokenLifetimeSeconds = QStringLiteral("300"), int port = 0)
    {
        provider.setProgram(QStringLiteral(SARVEL_DEVBACKEND));
        provider.setArguments(
            {"--port", QString::number(port), "--data", backendData.path(), "--challenge-token-lifetime", tokenLifetimeSeconds});
        provider.setProcessChannelMode(QProcess::SeparateChannels);
        provider.start();
        ASSERT_TRUE(provider.waitForStarted(10000));
        while (!provider.canReadLine())
            ASSERT_TRUE(provider.waitForReadyRead(10000)) << provider.readAllStandardError().toStdString();
        providerPort = provider.readLine().trimmed().toInt();
        ASSERT_GT(providerPort, 0);
        qputenv("SARVEL_TURNSTILE_URL", "http://127.0.0.1:" + QByteArray::number(providerPort));
    }

    void stopProvider()
    {
        if (provider.state() == QProcess::NotRunning)
            return;
        provider.terminate();
        provider.waitForFinished(5000);
    }

    // The sign-in screen with the card over its bottom edge; the card's page loads at once.
    void showSignInScreen(const QByteArray &siteKey)
    {
        qputenv("SARVEL_TURNSTILE_SITE_KEY", siteKey);
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view->engine());
        component.setData(R"(
import QtQuick
import Sarvel
Rectangle {
    width: 900; height: 600
    color: "#202020"
    Text { anchors.centerIn: parent; text: "sign-in screen"; color: "white"; font.pixelSize: 30 }
    TurnstileOverlay { objectName: "overlay"; anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom }
}
)",
                          QUrl(QStringLiteral("qrc:/TurnstileScene.qml")));
        root = qobject_cast<QQuickItem *>(component.create());
        ASSERT_TRUE(root) << qPrintable(component.errorString());
        view->setContent(QUrl(), nullptr, root);
        view->resize(900, 600);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_TRUE(gate()->hasPage());
    }

    TurnstileGate *gate() const { return TurnstileGate::shared(); }

    // Fails with every fault the screen check finds in `window`'s scene.
    void checkScreen(QQuickWindow *window, const QStringList &keyTexts, const ScreenCheckOptions &options = {})
    {
        const QStringList found = ScreenCheck::faults(window->contentItem(), keyTexts, options);
        EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QLatin1Char('\n')));
    }

    QQuickItem *checkPage() const { return root ? root->findChild<QQuickItem *>(QStringLiteral("turnstileCheckPage")) : nullptr; }

    QRect sceneRect(QQuickItem *item) const { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect(); }

    // Asks for a token; `whileWaiting` runs once the request is made.
    std::optional<TurnstileGate::Result> request(int timeoutMs, const std::function<void()> &whileWaiting = {})
    {
        std::optional<TurnstileGate::Result> result;
        QEventLoop loop;
        gate()->token([&](TurnstileGate::Result r) {
            result = r;
            loop.quit();
        });
        if (whileWaiting)
            whileWaiting();
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        if (!result)
            loop.exec();
        return result;
    }

    // Waits until the gate's card is shown (or hidden).
    bool waitForCard(bool shown, int timeoutMs = 20000)
    {
        QSignalSpy changed(gate(), &TurnstileGate::needsInteractionChanged);
        while (gate()->needsInteraction() != shown)
            if (!changed.wait(timeoutMs))
                return false;
        return true;
    }

    // The box the provider's frame draws inside the card, once it can be seen.
    bool waitForBox()
    {
        QQuickItem *page = checkPage();
        if (!page)
            return false;
        return runEventsUntil(
            [&] {
                const QImage shot = view->grabWindow();
                return pixelsNear(shot, sceneRect(page), kBoxAccent, 60) > 40;
            },
            20000);
    }

    // A person's click on the box.
    void clickBox()
    {
        QQuickItem *page = checkPage();
        ASSERT_TRUE(page);
        const QPoint at = page->mapToScene(QPointF(40, 32)).toPoint();
        QTest::mouseMove(view.get(), at);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, at);
    }

    QTemporaryDir backendData;
    QProcess provider;
    int providerPort = 0;
    std::unique_ptr<QQuickView> view;
    QQuickItem *root = nullptr;
};

TEST_F(TurnstileCheck, QuietKeyAnswersEveryRequestWithAFreshToken)
{
    startProvider();
    showSignInScreen("pass-quiet");
    QSignalSpy card(gate(), &TurnstileGate::needsInteractionChanged);

    // The first request waits for the page; the second finds it ready.
    const auto first = request(30000);
    ASSERT_TRUE(first);
    ASSERT_FALSE(first->failed);
    ASSERT_TRUE(first->token);
    EXPECT_TRUE(first->token->startsWith(QStringLiteral("standin.")));
    EXPECT_TRUE(gate()->isReady());

    const auto second = request(30000);
    ASSERT_TRUE(second);
    ASSERT_FALSE(second->failed);
    ASSERT_TRUE(second->token);
    EXPECT_NE(*second->token, *first->token);

    EXPECT_EQ(card.count(), 0); // never asked for the student
    EXPECT_FALSE(gate()->hasPendingRequest());
}

TEST_F(TurnstileCheck, RefusalEndsTheRequestWithTheGateError)
{
    startProvider();
    showSignInScreen("fail-always");
    const auto result = request(30000);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->failed);
    EXPECT_FALSE(result->token);
    EXPECT_FALSE(gate()->needsInteraction());
    EXPECT_FALSE(gate()->hasPendingRequest());
}

TEST_F(TurnstileCheck, InteractiveCheckShowsTheCardAndAClickAnswers)
{
    startProvider();
    showSignInScreen("interactive-card");
    auto *overlay = root->findChild<QQuickItem *>(QStringLiteral("overlay"));
    ASSERT_TRUE(overlay);
    const QRect cardArea = sceneRect(overlay);
    ASSERT_FALSE(cardArea.isEmpty());

    // Transparent until the provider asks: the sign-in screen shows through.
    runEventsFor(300);
    EXPECT_LT(inkedPixels(view->grabWindow().convertToFormat(QImage::Format_RGB32), cardArea, kBackdrop), 30);

    bool clicked = false;
    const auto result = request(60000, [&] {
        ASSERT_TRUE(waitForCard(true));
        ASSERT_TRUE(waitForBox()) << "the provider's box never showed in the card";
        runEventsFor(300); // past the 0.2 s fade
        const QImage shot = view->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QString dir = qEnvironmentVariable("SARVEL_TURNSTILE_SHOT_DIR");
        if (!dir.isEmpty())
            shot.save(QDir(dir).filePath(QStringLiteral("turnstile-card.png")));
        EXPECT_GT(inkedPixels(shot, cardArea, kBackdrop), 500); // nothing drawn gives under 30
        checkScreen(view.get(), {"Quick check that you're a person"});
        clickBox();
        clicked = true;
    });
    ASSERT_TRUE(clicked);
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->failed);
    ASSERT_TRUE(result->token);
    EXPECT_TRUE(result->token->startsWith(QStringLiteral("standin.")));
    EXPECT_FALSE(gate()->needsInteraction());

    // The card fades out again and lets clicks through.
    runEventsFor(300);
    EXPECT_LT(inkedPixels(view->grabWindow().convertToFormat(QImage::Format_RGB32), cardArea, kBackdrop), 30);
}

TEST_F(TurnstileCheck, LapsedTokenAsksAgainAndTheNextRequestGetsAFreshOne)
{
    startProvider(QStringLiteral("1"));
    showSignInScreen("interactive-lapse");

    const auto first = request(60000, [&] {
        ASSERT_TRUE(waitForCard(true));
        ASSERT_TRUE(waitForBox());
        clickBox();
    });
    ASSERT_TRUE(first && first->token) << "no first token";

    // The token lapses; without an expiry callback the widget runs again on its own and asks the
    // student with no request waiting. Their answer only hides the card.
    ASSERT_TRUE(waitForCard(true));
    EXPECT_FALSE(gate()->hasPendingRequest());
    ASSERT_TRUE(waitForBox());
    clickBox();
    ASSERT_TRUE(waitForCard(false));
    EXPECT_FALSE(gate()->hasPendingRequest());

    // The next request runs a challenge of its own rather than taking the lapsed or the
    // unrequested token.
    const auto next = request(60000, [&] {
        ASSERT_TRUE(waitForCard(true));
        ASSERT_TRUE(waitForBox());
        clickBox();
    });
    ASSERT_TRUE(next && next->token) << "no token after the lapse";
    EXPECT_NE(*next->token, *first->token);
}

TEST_F(TurnstileCheck, OfflineStartFailsAndTheNextRequestLoadsThePageAgain)
{
    // The provider's host is not reachable when the sign-in screen opens.
    startProvider();
    const int port = providerPort;
    stopProvider();
    showSignInScreen("pass-offline");
    QQuickItem *page = checkPage();
    ASSERT_TRUE(page);
    auto *web = page->findChild<QObject *>(QStringLiteral("turnstileWebView"));
    ASSERT_TRUE(web);
    ASSERT_TRUE(runEventsUntil([&] { return !web->property("loading").toBool(); }, 20000));

    // The script never came, so the page never says it is ready: the wait's limit ends the request.
    const auto offline = request(30000, [&] {
        EXPECT_TRUE(gate()->isReadyTimerActive());
        gate()->expireReadyWait(); // what the limit's timer runs
    });
    ASSERT_TRUE(offline);
    EXPECT_TRUE(offline->failed);
    EXPECT_FALSE(gate()->isReady());

    // Back online: the next request loads the page again and gets its token.
    startProvider(QStringLiteral("300"), port);
    const auto online = request(30000);
    ASSERT_TRUE(online);
    ASSERT_FALSE(online->failed);
    ASSERT_TRUE(online->token);
    EXPECT_TRUE(gate()->isReady());
}

// A check asked while no sign-in screen is up (the window closed to the tray when a Google
// sign-in comes back) makes the check its own window; the window lets clicks through until the
// provider asks for the student, takes the click then, and goes once the request has ended.
TEST_F(TurnstileCheck, CheckAskedWithNoSignInWindowMakesItsOwnWindow)
{
    startProvider();
    qputenv("SARVEL_TURNSTILE_SITE_KEY", "interactive-own-window");
    QmlEngineHost engines([] {
        auto *engine = new QQmlEngine();
        engine->addImportPath(QStringLiteral("qrc:/"));
        return engine;
    });
    TurnstileCheckWindow host(&engines, gate());
    ASSERT_FALSE(gate()->hasPage());

    QPointer<QQuickWindow> shown;
    bool clicked = false;
    const auto result = request(60000, [&] {
        shown = host.window();
        ASSERT_TRUE(shown) << "no page was made for the check";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.data()));
        EXPECT_TRUE(shown->flags().testFlag(Qt::WindowTransparentForInput)) << "the quiet card must let clicks through";
        ASSERT_TRUE(waitForCard(true));
        EXPECT_FALSE(shown->flags().testFlag(Qt::WindowTransparentForInput));
        // The card is the window's one visual child.
        ASSERT_EQ(shown->contentItem()->childItems().size(), 1);
        auto *page = shown->contentItem()->childItems().first()->findChild<QQuickItem *>(QStringLiteral("turnstileCheckPage"));
        ASSERT_TRUE(page);
        const QRect box = page->mapRectToScene(QRectF(0, 0, page->width(), page->height())).toRect();
        ASSERT_TRUE(runEventsUntil([&] { return pixelsNear(shown->grabWindow(), box, kBoxAccent, 60) > 40; }, 20000))
            << "the provider's box never showed in the check window";
        checkScreen(shown.data(), {"Quick check that you're a person"});
        const QPoint at = page->mapToScene(QPointF(40, 32)).toPoint();
        QTest::mouseMove(shown.data(), at);
        QTest::mouseClick(shown.data(), Qt::LeftButton, {}, at);
        clicked = true;
    });
    ASSERT_TRUE(clicked);
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->failed) << "the check failed with no sign-in window";
    ASSERT_TRUE(result->token);
    EXPECT_TRUE(result->token->startsWith(QStringLiteral("standin.")));

    // Settled: the window, its page and the engine go.
    ASSERT_TRUE(runEventsUntil([&] { return shown.isNull(); }, 5000)) << "the check window stayed";
    EXPECT_FALSE(gate()->hasPage());
    EXPECT_TRUE(runEventsUntil([&] { return engines.engine() == nullptr; }, 5000));

    // The next check makes its window again and, with no one to ask, ends it by itself.
    qputenv("SARVEL_TURNSTILE_SITE_KEY", "pass-quiet");
    const auto quiet = request(30000, [&] { EXPECT_TRUE(host.window()); });
    ASSERT_TRUE(quiet && quiet->token && !quiet->failed);
    EXPECT_TRUE(runEventsUntil([&] { return host.window() == nullptr; }, 5000));
}
