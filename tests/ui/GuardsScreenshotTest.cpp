#include "AppFont.h"
#include "TestEnvironment.h"

#include "guards/SessionGuards.h"
#include "session/MeboAppStateManager.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

int inkedPixels(const QImage &shot, const QRect &area, QColor background)
{
    int count = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2) {
        for (int x = r.left(); x <= r.right(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue()) > 40)
                ++count;
        }
    }
    return count;
}

// The window's content with one guard layer over it.
QByteArray scene(const char *layer)
{
    return QByteArray(R"(
import QtQuick
import Sarvel
Rectangle {
    width: 1100; height: 720
    color: "#202020"
    Text { anchors.centerIn: parent; text: "content"; color: "white"; font.pixelSize: 40 }
    )") + layer + R"( { anchors.fill: parent }
}
)";
}

} // namespace

// The guards drawn over a running session: the gate and the celebration. Under Xvfb the
// pictures are kept where SARVEL_GUARDS_SHOT_DIR points.
class GuardsScreenshot : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
        state = std::make_unique<MeboAppStateManager>(&clock);
        MeboAppStateManager::setShared(state.get());
        guards = std::make_unique<SessionGuards>(state.get());
        SessionGuards::setShared(guards.get());
    }
    void load(const char *layer)
    {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view->engine());
        component.setData(scene(layer), QUrl(QStringLiteral("qrc:/GuardsScene.qml")));
        root = qobject_cast<QQuickItem *>(component.create());
        if (!root)
            FAIL() << qPrintable(component.errorString());
        view->setContent(QUrl(), nullptr, root);
        view->resize(1100, 720);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override
    {
        view.reset();
        SessionGuards::setShared(nullptr);
        MeboAppStateManager::setShared(nullptr);
        guards.reset();
        state.reset();
        SarvelTest::TearDown();
    }
    QImage shoot(const QString &name)
    {
        QTest::qWait(1600); // entrance animations finish
        QImage shot = view->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QString dir = qEnvironmentVariable("SARVEL_GUARDS_SHOT_DIR");
        if (!dir.isEmpty())
            shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return shot;
    }
    QRect rectOf(const char *objectName)
    {
        auto *item = root->findChild<QQuickItem *>(QLatin1String(objectName));
        if (!item || !item->isVisible())
            return {};
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect();
    }

    ManualClock clock;
    std::unique_ptr<MeboAppStateManager> state;
    std::unique_ptr<SessionGuards> guards;
    std::unique_ptr<QQuickView> view;
    QQuickItem *root = nullptr;
};

TEST_F(GuardsScreenshot, GateOverARunningSession)
{
    state->setIsCommitmentModeOn(true);
    state->startFocus("Finish the history essay", 45, false);
    state->requestStop(MeboAppStateManager::Quit);
    load("CommitmentGateOverlay");
    const QImage shot = shoot("gate");
    const QRect card = rectOf("commitmentGateCard");
    ASSERT_FALSE(card.isEmpty());
    EXPECT_GT(inkedPixels(shot, card, QColor(0x13, 0x13, 0x13)), 500);
}

TEST_F(GuardsScreenshot, CelebrationAfterASession)
{
    state->setIsCommitmentModeOn(false);
    state->startFocus("Chemistry revision", 5, false);
    for (int i = 0; i < 300; ++i) {
        clock.advanceSeconds(1);
        state->tick();
    }
    ASSERT_EQ(guards->moment(), "celebration");
    load("SessionCelebrationView");
    const QImage shot = shoot("celebration");
    const QRect done = rectOf("celebrationDone");
    ASSERT_FALSE(done.isEmpty());
    EXPECT_GT(inkedPixels(shot, done, QColor(0, 0, 0)), 50);
}
