#include "AppFont.h"
#include "FakeInputState.h"
#include "FakeScriptRunner.h"
#include "FakeSessionEvents.h"
#include "FakeWorkspace.h"
#include "TestEnvironment.h"

#include "foundation/Clock.h"
#include "screentime/ScreenUsageTracker.h"
#include "session/MeboAppStateManager.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QColor kBackground(0x0b, 0x0b, 0x0f);

int inkedPixels(const QImage &shot, const QRect &area)
{
    int count = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2) {
        for (int x = r.left(); x <= r.right(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - kBackground.red()) + std::abs(c.green() - kBackground.green())
                    + std::abs(c.blue() - kBackground.blue()) > 40)
                ++count;
        }
    }
    return count;
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// The screen-time page under Xvfb with the web engine (the range picker is a web page); the
// pictures are kept where SARVEL_USAGE_SHOT_DIR points.
class UsageAnalyticsScreens : public SarvelTest
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIntValue("SARVEL_WEB_PAGES_TEST") != 1)
            GTEST_SKIP() << "needs the web engine under Xvfb";
        SarvelTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
        state = std::make_unique<MeboAppStateManager>(&clock);
        MeboAppStateManager::setShared(state.get());
        state->setSelectedTab(QStringLiteral("usage"));
        ScreenUsageTracker::Environment env;
        env.clock = &clock;
        env.workspace = &workspace;
        env.input = &input;
        env.session = &session;
        env.scripts = &scripts;
        tracker = std::make_unique<ScreenUsageTracker>(env);
        ScreenUsageTracker::setShared(tracker.get());
    }
    void TearDown() override
    {
        view.reset();
        ScreenUsageTracker::setShared(nullptr);
        tracker.reset();
        MeboAppStateManager::setShared(nullptr);
        state.reset();
        QLocale::setDefault(QLocale::c());
        SarvelTest::TearDown();
    }
    void fillDay()
    {
        ScreenUsageTracker::DayUsage d;
        const auto add = [&d](const QString &id, const QString &name, const QString &category, double seconds, int hour, bool social) {
            d.apps[id] = {name, d.apps.value(id).seconds + seconds};
            d.categories[category] += seconds;
            d.hourly[hour] += seconds;
            if (social)
                d.hourlySocial[hour] += seconds;
        };
        add("code", "Visual Studio Code", "development", 5400, 9, false);
        add("code", "Visual Studio Code", "development", 2400, 10, false);
        add("firefox", "Firefox", "social", 1500, 10, true);
        add("firefox", "Firefox", "web", 900, 11, false);
        add("discord", "Discord", "social", 1200, 14, true);
        add("libreoffice-writer", "LibreOffice Writer", "productivity", 3000, 15, false);
        add("spotify", "Spotify", "entertainment", 600, 16, false);
        d.sites = {{"instagram.com", 1500}, {"en.wikipedia.org", 600}, {"docs.python.org", 300}};
        tracker->setDays({{tracker->dayKey(clock.now()), d}});
    }
    void load(QSize size = QSize(1200, 1500))
    {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view->engine());
        component.setData("import QtQuick\nimport Sarvel\nRectangle {\n color: \"#0b0b0f\"\n"
                          "UsageAnalyticsView { anchors.fill: parent }\n}\n",
                          QUrl(QStringLiteral("qrc:/UsageScene.qml")));
        root = qobject_cast<QQuickItem *>(component.create());
        if (!root)
            FAIL() << qPrintable(component.errorString());
        root->setSize(size);
        view->setContent(QUrl(), nullptr, root);
        view->resize(size);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    QImage shoot(const QString &name)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            bool allShown = true;
            for (QQuickItem *item : view->contentItem()->findChildren<QQuickItem *>()) {
                if (QByteArray(item->metaObject()->className()).startsWith("ReactBitsWebView")
                    && item->isVisible() && !item->property("shown").toBool())
                    allShown = false;
            }
            if (allShown || waited.elapsed() > 20000)
                break;
            spin(100);
        }
        spin(600);
        QImage shot = view->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QString dir = qEnvironmentVariable("SARVEL_USAGE_SHOT_DIR");
        if (!dir.isEmpty())
            shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return shot;
    }
    QRect rectOf(const char *objectName)
    {
        QQuickItem *item = findItem(view->contentItem(), QLatin1String(objectName));
        if (!item || !item->isVisible())
            return {};
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect();
    }

    ManualClock clock{QDateTime(QDate(2026, 1, 7), QTime(17, 30))};
    FakeWorkspace workspace;
    FakeInputState input;
    FakeSessionEvents session;
    FakeScriptRunner scripts;
    std::unique_ptr<MeboAppStateManager> state;
    std::unique_ptr<ScreenUsageTracker> tracker;
    std::unique_ptr<QQuickView> view;
    QQuickItem *root = nullptr;
};

TEST_F(UsageAnalyticsScreens, FullDay)
{
    fillDay();
    tracker->enableWebsiteTracking();
    load();
    const QImage shot = shoot("analytics-full");
    for (const char *part : {"usageTiles", "usageCategories", "usageChart", "usageApps", "usageWebsites"}) {
        const QRect r = rectOf(part);
        ASSERT_FALSE(r.isEmpty()) << part;
        EXPECT_GT(inkedPixels(shot, r), 1500) << part;
    }
    EXPECT_TRUE(rectOf("usageEmptyState").isEmpty());
}

TEST_F(UsageAnalyticsScreens, Empty)
{
    load(QSize(1200, 900));
    const QImage shot = shoot("analytics-empty");
    const QRect empty = rectOf("usageEmptyState");
    ASSERT_FALSE(empty.isEmpty());
    EXPECT_GT(inkedPixels(shot, empty), 800);
    const QRect sites = rectOf("usageWebsites");
    ASSERT_FALSE(sites.isEmpty());
    EXPECT_GT(inkedPixels(shot, sites), 800);
    EXPECT_TRUE(rectOf("usageTiles").isEmpty());
}
