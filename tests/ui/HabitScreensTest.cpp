#include "AppFont.h"
#include "FakeNotifier.h"
#include "TestEnvironment.h"

#include "habits/HabitStore.h"
#include "session/MeboAppStateManager.h"
#include "habits/HabitTrackerModel.h"

#include <QDir>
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

// Runs the event loop for `ms`.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

const QColor kBackground(0x0b, 0x0b, 0x0f);

// Items made by repeaters and popups are found through the visual tree, not the object tree.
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

// The habit screens on a fixed Wednesday with a fresh account. They need the web engine for the
// pickers and a real X server, so they run in the "habit_screens_xvfb" test, which keeps the
// pictures where SARVEL_HABIT_SHOT_DIR points.
class HabitScreens : public SarvelTest
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIntValue("SARVEL_WEB_PAGES_TEST") != 1)
            GTEST_SKIP() << "needs the web engine under Xvfb";
        SarvelTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
        Notifier::setShared(&notifier);
        // The page is shown under its own tab, whose accent the switches and pickers take.
        state = std::make_unique<MeboAppStateManager>(&clock);
        MeboAppStateManager::setShared(state.get());
        state->setSelectedTab(QStringLiteral("analytics"));
        store = std::make_unique<HabitStore>(&clock);
        HabitStore::setShared(store.get());
        store->activate(QStringLiteral("screens"));
    }
    void TearDown() override
    {
        view.reset();
        HabitStore::setShared(nullptr);
        store.reset();
        MeboAppStateManager::setShared(nullptr);
        state.reset();
        Notifier::setShared(nullptr);
        QLocale::setDefault(QLocale::c());
        SarvelTest::TearDown();
    }
    void load(const QByteArray &body, QSize size = QSize(1100, 900))
    {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view->engine());
        component.setData("import QtQuick\nimport Sarvel\nRectangle {\n color: \"#0b0b0f\"\n" + body + "\n}\n",
                          QUrl(QStringLiteral("qrc:/HabitScene.qml")));
        root = qobject_cast<QQuickItem *>(component.create());
        if (!root)
            FAIL() << qPrintable(component.errorString());
        root->setSize(size);
        view->setContent(QUrl(), nullptr, root);
        view->resize(size);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    HabitTrackerModel *tracker()
    {
        QQuickItem *page = findItem(root, QStringLiteral("habitTrackerView"));
        return page ? qobject_cast<HabitTrackerModel *>(page->property("viewModel").value<QObject *>()) : nullptr;
    }
    // Waits until every web component on screen has drawn, then grabs the window.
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
        spin(600); // fades settle
        QImage shot = view->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QString dir = qEnvironmentVariable("SARVEL_HABIT_SHOT_DIR");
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
    void onboardWithExamples()
    {
        HabitFeatures f;
        store->completeOnboarding(f, true);
        // A few days of this week ticked by hand, one amount goal under way.
        QList<Habit> habits = store->habits();
        Habit water;
        water.name = QStringLiteral("Drink Water");
        water.symbol = QStringLiteral("drop.fill");
        water.category = QStringLiteral("Health");
        water.goalAmount = 8;
        water.goalUnit = QStringLiteral("glasses");
        water.createdAt = clock.now().addDays(-40);
        store->add(water);
        store->setAmount(water, clock.now(), 3);
    }

    ManualClock clock{QDateTime(QDate(2026, 1, 7), QTime(16, 30))}; // a Wednesday
    FakeNotifier notifier;
    std::unique_ptr<MeboAppStateManager> state;
    std::unique_ptr<HabitStore> store;
    std::unique_ptr<QQuickView> view;
    QQuickItem *root = nullptr;
};

TEST_F(HabitScreens, TrackerBeforeOnboarding)
{
    load("HabitTrackerView { anchors.fill: parent }");
    const QImage shot = shoot("tracker-setup");
    const QRect card = rectOf("habitSetupCard");
    ASSERT_FALSE(card.isEmpty());
    EXPECT_GT(inkedPixels(shot, card, kBackground), 2000);
    EXPECT_TRUE(rectOf("newHabit").isEmpty()) << "no New Habit before onboarding";
}

TEST_F(HabitScreens, TrackerWithExamples)
{
    onboardWithExamples();
    load("HabitTrackerView { anchors.fill: parent }");
    const QImage shot = shoot("tracker-examples");
    const QRect pills = rectOf("todayPills");
    ASSERT_FALSE(pills.isEmpty());
    EXPECT_GT(inkedPixels(shot, pills, kBackground), 2000);
    const QRect row = rectOf("habitRow-Phone in Another Room");
    ASSERT_FALSE(row.isEmpty());
    EXPECT_GT(inkedPixels(shot, row, kBackground), 300);
}

TEST_F(HabitScreens, Editor)
{
    onboardWithExamples();
    load("HabitTrackerView { anchors.fill: parent }", QSize(1100, 1000));
    HabitTrackerModel *model = tracker();
    ASSERT_TRUE(model);
    model->edit(store->habits().at(3).id.toString(QUuid::WithoutBraces)); // the one with a reminder
    const QImage shot = shoot("editor");
    const QRect sheet = rectOf("habitEditor");
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_GT(inkedPixels(shot, sheet, QColor(23, 24, 34)), 2000);
}

TEST_F(HabitScreens, ExpandedDetailPanel)
{
    onboardWithExamples();
    load("HabitTrackerView { anchors.fill: parent }", QSize(1100, 1100));
    HabitTrackerModel *model = tracker();
    ASSERT_TRUE(model);
    model->toggleExpanded(store->habits().at(1).id.toString(QUuid::WithoutBraces));
    const QImage shot = shoot("detail-panel");
    const QRect map = rectOf("heatMap");
    ASSERT_FALSE(map.isEmpty());
    EXPECT_GT(inkedPixels(shot, map, kBackground), 100);
}

TEST_F(HabitScreens, FeaturesCard)
{
    load("HabitFeaturesCard { x: 40; y: 40; width: 520 }", QSize(600, 460));
    const QImage shot = shoot("features-card");
    const QRect card = rectOf("habitFeaturesCard");
    ASSERT_FALSE(card.isEmpty());
    EXPECT_GT(inkedPixels(shot, card, kBackground), 1000);
}
