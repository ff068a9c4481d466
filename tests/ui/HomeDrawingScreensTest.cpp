// The finer drawing of the main window on a real X server: the receipt printer's violet glows, the
// falling paper's shadow, and a metric card's entrance on the dashboard's stage. Run by the
// "home_drawing_xvfb" test; skipped in the plain offscreen run. The pictures are kept where
// SARVEL_HOME_SHOT_DIR points.
#include "AppFont.h"
#include "AppIconProvider.h"
#include "FakeAuthManager.h"
#include "ScreenshotChecks.h"
#include "SharedAppState.h"
#include "TestEnvironment.h"

#include "StandInServices.h"
#include "account/AgeGate.h"
#include "design/IntroCover.h"
#include "home/DashboardModel.h"
#include "home/StageSpring.h"
#include "session/MeboAppStateManager.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <gtest/gtest.h>

namespace {

bool drawingRun()
{
    return qEnvironmentVariableIntValue("SARVEL_HOME_DRAWING_SHOTS") == 1;
}

struct HomeDrawingEngine
{
    HomeDrawingEngine()
    {
        if (drawingRun())
            QtWebEngineQuick::initialize();
    }
} homeDrawingEngine;

// The mean colour of `area`.
QColor meanColor(const QImage &shot, const QRect &area)
{
    const QRect r = area.intersected(shot.rect());
    double red = 0, green = 0, blue = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            red += c.red();
            green += c.green();
            blue += c.blue();
            ++n;
        }
    if (n == 0)
        return {};
    return QColor(int(red / n), int(green / n), int(blue / n));
}

} // namespace

class HomeDrawing : public SarvelTest
{
protected:
    void SetUp() override
    {
        if (!drawingRun())
            GTEST_SKIP() << "needs an X server (the home_drawing_xvfb test)";
        SarvelTest::SetUp();
        AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
        AccountService::setShared(&auth);
        AgeGate::setShared(&ageGate);
        // The cards read the session as the application shares it.
        auto services = stateServices(Clock::system());
        services.auth = &auth;
        session = std::make_unique<SharedSession>(services);
    }
    void TearDown() override
    {
        if (!drawingRun())
            return;
        window.reset();
        engine.reset();
        session.reset();
        AgeGate::setShared(nullptr);
        AccountService::setShared(nullptr);
        standInAccount()->setUserID(std::nullopt);
        SarvelTest::TearDown();
    }
    void load(const QByteArray &body, int w = 1140, int h = 740, const QByteArray &color = "#0b0b0f")
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport QtQuick.Window\nimport Sarvel\nWindow {\n width: " + QByteArray::number(w) +
                              "; height: " + QByteArray::number(h) + "; visible: true\n color: \"" + color + "\"\n" + body + "\n}\n",
                          QUrl(QStringLiteral("qrc:/home-drawing-test/Scene.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << qPrintable(component.errorString());
        window->requestActivate();
    }
    QQuickItem *named(const char *name) const { return window->findChild<QQuickItem *>(QLatin1String(name)); }
    QImage shoot(const QString &name, int ms)
    {
        settleFor(ms);
        QImage shot = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QString dir = qEnvironmentVariable("SARVEL_HOME_SHOT_DIR");
        if (!dir.isEmpty())
            shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return shot;
    }
    QRectF rectOf(const char *name) const
    {
        QQuickItem *item = named(name);
        if (!item || !item->isVisible())
            return {};
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    FakeAuthManager auth;
    AgeGate ageGate{Clock::system(), prefs(), standInAccount(), &auth};
    std::unique_ptr<SharedSession> session;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

// While the receipt prints, the printer body casts a violet glow below it and the paper slot
// glows round its edge; without them those places show the bare backdrop.
TEST_F(HomeDrawing, ThePrinterGlows)
{
    load("ReceiptIntroView { objectName: 'subject'; anchors.fill: parent }");
    QQuickItem *intro = named("subject");
    ASSERT_TRUE(intro);
    QObject *timeline = intro->property("model").value<QObject *>();
    ASSERT_TRUE(timeline);
    // The timeline runs on the wall clock and the printer flies off 3.8 s in: on a loaded machine
    // the first frames can come late enough that no fixed wait, nor a look every so often, finds
    // the printing stage. The timeline is stopped at once, still printing; the printer's slide in
    // (already under way) ends on its own.
    ASSERT_TRUE(QMetaObject::invokeMethod(timeline, "cancel"));
    ASSERT_TRUE(settleUntil([intro] { return intro->property("pan").toDouble() >= 1; }, 20000)) << "the printer never slid in";
    ASSERT_TRUE(settleUntilStill(window.get()));
    ASSERT_TRUE(timeline->property("isPrinting").toBool());
    const QImage shot = shoot("receipt-printer-glow", 0);
    QQuickItem *bodyItem = named("printerBody");
    QQuickItem *slotItem = named("printerSlot");
    ASSERT_TRUE(bodyItem && slotItem);
    const double bodySpill = bodyItem->property("spill").toDouble();
    const QRect body = rectOf("printerBody").adjusted(bodySpill, bodySpill, -bodySpill, -bodySpill).toRect();
    ASSERT_GT(body.width(), 300);

    // Below the body's corner, beside the paper: the glow, against the backdrop further down at
    // the same x, beyond the glow's reach. The scene's own violet wash is stronger there, nearer
    // the middle, so without the glow this place would read darker, not lighter.
    const QRect underCorner(body.left() + 4, body.bottom() + 4, 26, 10);
    const QRect bareBackdrop(body.left() + 4, body.bottom() + 64, 26, 10);
    const QColor glow = meanColor(shot, underCorner), bare = meanColor(shot, bareBackdrop);
    EXPECT_GT(glow.blue() - bare.blue(), 10) << "glow " << glow.name().toStdString() << " bare " << bare.name().toStdString();
    EXPECT_GT(glow.red() - bare.red(), 4);

    // Just above the slot, inside the body: the slot's glow, against the body further up.
    const double slotSpill = slotItem->property("spill").toDouble();
    const QRect slot = rectOf("printerSlot").adjusted(slotSpill, slotSpill, -slotSpill, -slotSpill).toRect();
    ASSERT_EQ(slot.width(), 272);
    const QRect aboveSlot(slot.left() + 40, slot.top() - 3, slot.width() - 80, 2);
    const QRect bodyFurtherUp(slot.left() + 40, slot.top() - 9, slot.width() - 80, 2);
    const QColor slotGlow = meanColor(shot, aboveSlot), plainBody = meanColor(shot, bodyFurtherUp);
    EXPECT_GT(slotGlow.blue() - plainBody.blue(), 10)
        << "slot " << slotGlow.name().toStdString() << " body " << plainBody.name().toStdString();
}

// Half way down, the tipped paper casts a soft black shadow below itself; at rest it casts none.
TEST_F(HomeDrawing, TheFallingPaperCastsAShadow)
{
    load("FallingReceiptItem { objectName: 'subject'; x: 100; y: 20; progress: 0.5 }\n"
         "FallingReceiptItem { objectName: 'atRest'; x: 600; y: 20; progress: 0 }",
         1000, 620, "#d8d8d8");
    const QImage shot = shoot("falling-receipt-shadow", 300);
    const QColor paperGrey(0xd8, 0xd8, 0xd8);
    QQuickItem *subject = named("subject");
    ASSERT_TRUE(subject);
    const double m = subject->property("margin").toDouble();
    ASSERT_GT(m, 40);
    const QRectF area = rectOf("subject").adjusted(m, m, -m, -m);
    EXPECT_GT(inkedPixels(shot, area.toRect(), paperGrey), 2000) << "the paper draws";

    // The paper's middle ends about 287 points into the area at p = 0.5; its shadow lies below.
    const QRect belowPaper(int(area.center().x()) - 60, int(area.top()) + 292, 120, 14);
    const QColor shadow = meanColor(shot, belowPaper);
    EXPECT_LT(shadow.red(), 0xd8 - 12) << shadow.name().toStdString();

    // At rest the area below the paper is the plain background.
    const QRectF restArea = rectOf("atRest").adjusted(m, m, -m, -m);
    const QRect belowResting(int(restArea.center().x()) - 60, int(restArea.top()) + 40 + 330 + 8, 120, 14);
    EXPECT_LE(std::abs(meanColor(shot, belowResting).red() - 0xd8), 2);
}

// A metric box opens its card: the card grows from 0.94 of its size while it fades in and the
// boxes fade out, and closing it plays the same way back before the boxes return.
TEST_F(HomeDrawing, AMetricCardEntersFromPointNineFour)
{
    auth.setPhase(AuthPhase::signedIn({QStringLiteral("acct-1"), QStringLiteral("maya@school.edu"), QStringLiteral("Maya")}));
    standInAccount()->setUserID(QStringLiteral("acct-1"));
    IntroCover::shared()->setIsActive(false);
    load("MeboDashboardView { objectName: 'subject'; anchors.fill: parent }", 900, 740);
    QQuickItem *page = named("subject");
    ASSERT_TRUE(page);
    settleFor(300);
    EXPECT_FALSE(named("metricCard"));

    page->setProperty("expandedAnnotation", int(DashboardAnnotationsModel::Metric::Habits));
    QQuickItem *host = named("metricCardHost");
    ASSERT_TRUE(host);
    ASSERT_TRUE(named("metricCard")) << "the card is laid out at once";
    EXPECT_NEAR(host->scale(), 0.94, 0.005) << "it starts small";
    EXPECT_NEAR(host->opacity(), 0, 0.05) << "and clear";

    // The entrance at every frame of its clock: the spring's run is held and its clock moved a
    // frame at a time, so a busy machine that draws few frames still shows each of them.
    QObject *run = nullptr;
    for (QObject *o : page->findChildren<QObject *>())
        if (isQmlAnimation(o) && o->property("property").toString() == QLatin1String("springSeconds"))
            run = o;
    ASSERT_TRUE(run) << "the stage's spring runs on a clock of its own";
    QMetaObject::invokeMethod(run, "stop");
    QList<double> scales;
    const double settle = StageSpring::settleTime();
    for (double t = 0; t < settle; t += 1.0 / 60) {
        page->setProperty("springSeconds", t);
        scales.append(host->scale());
    }
    page->setProperty("springSeconds", settle);
    ASSERT_EQ(host->scale(), 1);
    EXPECT_EQ(host->opacity(), 1);
    EXPECT_TRUE(std::any_of(scales.begin(), scales.end(), [](double s) { return s > 0.945 && s < 0.995; }))
        << "the card grows over several frames";
    EXPECT_TRUE(std::is_sorted(scales.begin(), scales.end()));
    const QImage open = shoot("metric-card-entered", 200);
    EXPECT_GT(inkedPixels(open, rectOf("metricCard").toRect(), QColor(0x0b, 0x0b, 0x0f)), 1000);
    const QStringList faults = ScreenCheck::faults(window->contentItem(), {"Habits", "this week"});
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));

    // Closing: the card stays while it shrinks and fades, then goes.
    page->setProperty("expandedAnnotation", int(DashboardAnnotationsModel::Metric::Empty));
    EXPECT_TRUE(named("metricCard"));
    QSignalSpy closing(host, &QQuickItem::opacityChanged);
    while (named("metricCard") && closing.wait(30000)) {}
    settleFor(50);
    EXPECT_FALSE(named("metricCard"));
    EXPECT_NEAR(host->scale(), StageSpring::cardScale(0), 1e-9);
}
