// The settings page, the update banner, What's New and the feedback form drawn on a real X
// server with the web engine. Run by the "settings_screens_xvfb" test; skipped in the plain
// offscreen run. The pictures are kept where SARVEL_SETTINGS_SHOT_DIR points.
#include "AppFont.h"
#include "HttpTestServer.h"
#include "TestEnvironment.h"

#include "settings/AppUpdater.h"
#include "settings/FeedbackManager.h"
#include "settings/FeedbackSheetModel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTimer>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <gtest/gtest.h>
#include <sodium.h>

namespace {

bool screensRun()
{
    return qEnvironmentVariableIntValue("SARVEL_SETTINGS_SHOTS") == 1;
}

struct SettingsScreensEngine
{
    SettingsScreensEngine()
    {
        if (screensRun() && qEnvironmentVariableIntValue("SARVEL_WEB_PAGES_TEST") != 1
            && qEnvironmentVariableIntValue("SARVEL_SETUP_SHOTS") != 1)
            QtWebEngineQuick::initialize();
    }
} settingsScreensEngine;

const QColor kBackground(0x0b, 0x0b, 0x0f);

int inked(const QImage &shot, const QRect &area, QColor background = kBackground)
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

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

class SettingsScreens : public SarvelTest
{
protected:
    void SetUp() override
    {
        if (!screensRun())
            GTEST_SKIP() << "needs the web engine under an X server (the settings_screens_xvfb test)";
        SarvelTest::SetUp();
        AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
    }
    void TearDown() override
    {
        if (!screensRun())
            return;
        window.reset();
        engine.reset();
        FeedbackSheetModel::setDefaultSubmitter({});
        SarvelTest::TearDown();
    }
    void load(const QByteArray &body, int width = 1400, int height = 900)
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport QtQuick.Window\nimport Sarvel\nWindow {\n width: " + QByteArray::number(width)
                              + "; height: " + QByteArray::number(height) + "; visible: true\n color: \"#0b0b0f\"\n" + body + "\n}\n",
                          QUrl(QStringLiteral("qrc:/settings-screens-test/Scene.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << qPrintable(component.errorString());
    }
    QQuickItem *named(const char *name) const { return window->findChild<QQuickItem *>(QLatin1String(name)); }
    QImage shoot(const QString &name, int ms = 1500)
    {
        settle(ms);
        QImage shot = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QString dir = qEnvironmentVariable("SARVEL_SETTINGS_SHOT_DIR");
        if (!dir.isEmpty())
            shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return shot;
    }
    QRect rectOf(const char *name) const
    {
        QQuickItem *item = named(name);
        if (!item || !item->isVisible())
            return {};
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect();
    }
    // Makes the shared updater find a signed update on a loopback site.
    void findUpdate()
    {
        ASSERT_TRUE(server.start());
        ASSERT_GE(sodium_init(), 0);
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        const QString sha = QString::fromLatin1(QCryptographicHash::hash("archive", QCryptographicHash::Sha256).toHex());
        const QByteArray message = "sarvel-update|2.1|999999|" + sha.toLatin1();
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(message.constData()), message.size(), sk);
        prefs()->setValue(QStringLiteral("endpoint.update-site"), server.baseUrl().toString());
        prefs()->setValue(QStringLiteral("updates.publicKey"),
                          QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(pk), sizeof pk).toBase64()));
        const QJsonObject manifest{{QStringLiteral("version"), QStringLiteral("2.1")},
                                   {QStringLiteral("build"), 999999},
                                   {QStringLiteral("notes"), QStringLiteral("- Calmer focus timer.\n- Faster start.\n- Feedback from settings.")},
                                   {QStringLiteral("sha256"), sha},
                                   {QStringLiteral("signature"), QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(sig), sizeof sig).toBase64())}};
        server.on("GET", "/version.json", {200, QJsonDocument(manifest).toJson()});
        QSignalSpy spy(AppUpdater::shared(), &AppUpdater::statusChanged);
        AppUpdater::shared()->check(false);
        for (int i = 0; i < 50 && AppUpdater::shared()->statusKind() == AppUpdater::Checking; ++i)
            spy.wait(100);
        ASSERT_EQ(AppUpdater::shared()->statusKind(), AppUpdater::Available);
    }

    HttpTestServer server;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(SettingsScreens, PageSideBySideWhenWide)
{
    load("MeboSettingsView { anchors.fill: parent }", 1400, 1000);
    QQuickItem *page = named("settingsPage");
    ASSERT_TRUE(page);
    const QImage shot = shoot("settings-wide", 4000);
    EXPECT_TRUE(page->property("sideBySide").toBool());
    const QRect app = rectOf("appColumn");
    const QRect security = rectOf("securityColumn");
    EXPECT_LT(app.right(), security.left());
    EXPECT_EQ(app.top(), security.top());
    EXPECT_GT(inked(shot, app), 3000);
    EXPECT_GT(inked(shot, security), 3000);
}

TEST_F(SettingsScreens, PageInOneColumnWhenNarrow)
{
    load("MeboSettingsView { anchors.fill: parent }", 760, 1000);
    QQuickItem *page = named("settingsPage");
    ASSERT_TRUE(page);
    const QImage shot = shoot("settings-narrow", 4000);
    EXPECT_FALSE(page->property("sideBySide").toBool());
    const QRect app = rectOf("appColumn");
    const QRect security = rectOf("securityColumn");
    EXPECT_GT(security.top(), app.bottom());
    EXPECT_GT(inked(shot, app.intersected(shot.rect())), 3000);
}

TEST_F(SettingsScreens, BannerAndWhatsNew)
{
    findUpdate();
    load("UpdateBanner { anchors.horizontalCenter: parent.horizontalCenter; y: 14 }\n"
         "WhatsNewSheet { x: (parent.width - width) / 2; y: 90 }",
         900, 700);
    const QImage shot = shoot("update-banner-whats-new");
    EXPECT_GT(inked(shot, rectOf("updateBanner")), 300);
    EXPECT_GT(inked(shot, rectOf("whatsNewSheet")), 3000);
}

TEST_F(SettingsScreens, FeedbackFormAndConfirmation)
{
    QList<std::function<void(bool)>> sends;
    FeedbackSheetModel::setDefaultSubmitter([&](std::optional<int>, const QString &, std::function<void(bool)> done) {
        sends.append(std::move(done));
    });
    load("FeedbackSheet { x: (parent.width - width) / 2; y: 40 }", 700, 620);
    QQuickItem *sheet = named("feedbackSheet");
    ASSERT_TRUE(sheet);
    auto *form = sheet->property("viewModel").value<QObject *>();
    ASSERT_TRUE(form);
    QMetaObject::invokeMethod(form, "rate", Q_ARG(int, 4));
    form->setProperty("message", QStringLiteral("The timer keeps me honest."));
    const QImage formShot = shoot("feedback-form");
    EXPECT_GT(inked(formShot, rectOf("feedbackSheet")), 3000);

    QMetaObject::invokeMethod(form, "send");
    ASSERT_EQ(sends.size(), 1);
    sends.takeFirst()(true);
    const QImage sentShot = shoot("feedback-sent");
    EXPECT_GT(inked(sentShot, rectOf("feedbackSheet")), 1000);
    EXPECT_TRUE(form->property("sentOK").toBool());
}
