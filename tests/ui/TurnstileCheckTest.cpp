#include "AppFont.h"
#include "HttpTestServer.h"
#include "TestEnvironment.h"

#include "account/TurnstileGate.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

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

// A provider script that renders nothing and answers every run with a token, after asking for
// the student once.
const QByteArray kFakeProvider = R"JS(
(function () {
  var opts = null;
  window.turnstile = {
    render: function (sel, o) { opts = o; document.querySelector(sel).textContent = 'check'; return 'w1'; },
    reset: function (id) {},
    execute: function (id) {
      setTimeout(function () {
        opts['before-interactive-callback']();
        opts.callback('fake-token-for-' + opts.sitekey);
      }, 20);
    }
  };
  function go() { if (typeof sarvelReady === 'function') sarvelReady(); else setTimeout(go, 5); }
  go();
})();
)JS";

int inkedPixels(const QImage &shot, const QRect &area, QColor background)
{
    int count = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue()) > 40)
                ++count;
        }
    return count;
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
        ASSERT_TRUE(provider.start());
        provider.on("GET", "/turnstile/v0/api.js", {200, kFakeProvider, {{"Content-Type", "text/javascript"}}});
        const QByteArray origin = provider.baseUrl().toString(QUrl::StripTrailingSlash).toUtf8();
        qputenv("SARVEL_TURNSTILE_SITE_KEY", "site-key-1");
        qputenv("SARVEL_TURNSTILE_URL", origin);
        qputenv("SARVEL_PRODUCT_URL", "http://sarvel.localhost");
        AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
    }

    void TearDown() override
    {
        view.reset();
        qunsetenv("SARVEL_TURNSTILE_SITE_KEY");
        qunsetenv("SARVEL_TURNSTILE_URL");
        qunsetenv("SARVEL_PRODUCT_URL");
        if (turnstileRun())
            SarvelTest::TearDown();
    }

    void load()
    {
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
)", QUrl(QStringLiteral("qrc:/TurnstileScene.qml")));
        root = qobject_cast<QQuickItem *>(component.create());
        ASSERT_TRUE(root) << qPrintable(component.errorString());
        view->setContent(QUrl(), nullptr, root);
        view->resize(900, 600);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    HttpTestServer provider;
    std::unique_ptr<QQuickView> view;
    QQuickItem *root = nullptr;
};

TEST_F(TurnstileCheck, RealPageHandsBackTheTokenAndTheCardShows)
{
    load();
    TurnstileGate *gate = TurnstileGate::shared();
    QSignalSpy shown(gate, &TurnstileGate::needsInteractionChanged);
    std::optional<TurnstileGate::Result> result;
    QEventLoop loop;
    gate->token([&](TurnstileGate::Result r) {
        result = r;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!result)
        loop.exec();
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->failed);
    EXPECT_EQ(result->token, std::optional<QString>("fake-token-for-site-key-1"));
    EXPECT_GE(shown.count(), 2); // shown for the challenge, hidden by the token

    // The card over the sign-in screen, while the provider asks for the student.
    gate->handleMessage(QVariantMap{{"show", true}});
    QTest::qWait(400); // the 0.2 s fade
    const QImage shot = view->grabWindow().convertToFormat(QImage::Format_RGB32);
    const QString dir = qEnvironmentVariable("SARVEL_TURNSTILE_SHOT_DIR");
    if (!dir.isEmpty())
        shot.save(dir + QStringLiteral("/turnstile-card.png"));
    auto *overlay = root->findChild<QQuickItem *>(QStringLiteral("overlay"));
    ASSERT_TRUE(overlay);
    const QRect area = overlay->mapRectToScene(QRectF(0, 0, overlay->width(), overlay->height())).toRect();
    ASSERT_FALSE(area.isEmpty());
    EXPECT_GT(inkedPixels(shot, area, QColor(0x20, 0x20, 0x20)), 300);
    gate->handleMessage(QVariantMap{{"show", false}});
}
