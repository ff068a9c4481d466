#include "AppFont.h"
#include "TestEnvironment.h"

#include "account/AccountScope.h"
#include "ai/AIDigestPanelModel.h"
#include "ai/AIDigestStore.h"
#include "ai/AITaskFormatter.h"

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

// Holds each digest request until the test answers it.
class HeldAI : public AITaskFormatter
{
public:
    AIRequest remindersDigest(const QList<DigestReminder> &, const QDateTime &,
                              std::function<void(const TextResult &)> done) override
    {
        pending = std::move(done);
        return std::make_shared<AIRequestHandle>();
    }
    AIRequest weekDigest(const QList<DigestItem> &, const QDateTime &, std::function<void(const TextResult &)> done) override
    {
        pending = std::move(done);
        return std::make_shared<AIRequestHandle>();
    }
    void setProvider(std::optional<Provider> p)
    {
        m_provider = p;
        emit providerChanged();
    }
    std::function<void(const TextResult &)> pending;
};

} // namespace

// The digest panels in each of their states. The pictures are kept where SARVEL_AI_SHOT_DIR
// points.
class AIDigestScreenshot : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
        AITaskFormatter::setShared(&ai);
        AIDigestStore::setShared(&store);
    }
    void TearDown() override
    {
        view.reset();
        AITaskFormatter::setShared(nullptr);
        AIDigestStore::setShared(nullptr);
        SarvelTest::TearDown();
    }
    void load(const QByteArray &panel)
    {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view->engine());
        component.setData("import QtQuick\nimport Sarvel\nRectangle {\n width: 640; height: 520\n color: \"#15161a\"\n"
                              + panel + " { objectName: 'panel'; x: 40; y: 40; width: 560 }\n}\n",
                          QUrl(QStringLiteral("qrc:/AIScene.qml")));
        root = qobject_cast<QQuickItem *>(component.create());
        ASSERT_TRUE(root) << qPrintable(component.errorString());
        view->setContent(QUrl(), nullptr, root);
        view->resize(640, 520);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        auto *item = root->findChild<QQuickItem *>(QStringLiteral("panel"));
        ASSERT_TRUE(item);
        model = qobject_cast<AIDigestPanelModel *>(item->property("model").value<QObject *>());
        ASSERT_TRUE(model);
    }
    QImage shoot(const QString &name)
    {
        QTest::qWait(500); // the loader's first frames
        QImage shot = view->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QString dir = qEnvironmentVariable("SARVEL_AI_SHOT_DIR");
        if (!dir.isEmpty())
            shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return shot;
    }
    int ink(const QImage &shot, const char *objectName)
    {
        auto *item = root->findChild<QQuickItem *>(QLatin1String(objectName));
        if (!item || !item->isVisible() || item->width() <= 0)
            return 0;
        const QRect r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect();
        return inkedPixels(shot, r, QColor(0x15, 0x16, 0x1a));
    }

    HeldAI ai;
    AIDigestStore store;
    std::unique_ptr<QQuickView> view;
    QQuickItem *root = nullptr;
    AIDigestPanelModel *model = nullptr;
};

TEST_F(AIDigestScreenshot, IdleWritingFailedWritten)
{
    ASSERT_NO_FATAL_FAILURE(load("RemindersDigestPanel"));
    EXPECT_EQ(model->state(), "idle");
    QImage shot = shoot("digest-idle");
    EXPECT_GT(ink(shot, "panel"), 200);
    EXPECT_GT(ink(shot, "digestButton"), 10);

    model->run();
    ASSERT_TRUE(ai.pending);
    EXPECT_EQ(model->state(), "writing");
    shot = shoot("digest-writing");
    EXPECT_GT(ink(shot, "digestButton"), 10);

    ai.pending(AITaskFormatter::FormatterError::of(AITaskFormatter::FormatterError::MissingAPIKey));
    EXPECT_EQ(model->state(), "failed");
    shot = shoot("digest-failed");
    EXPECT_GT(ink(shot, "digestError"), 10);
    EXPECT_GT(ink(shot, "openSettings"), 5);

    ai.setProvider(AITaskFormatter::Provider::Claude);
    model->run();
    ai.pending(QStringLiteral("### Needs attention\n- **Biology lab** due today, 3:00 PM\n- Email Mr. Lee <b>not bold</b>\n"
                              "### Coming up\n1. Essay draft on Thursday\n2. Read [the guide](https://example.org)\n"
                              "> A quoted line\n---\n| Day | Task |\n|---|---|\n| Tue | Lab |"));
    EXPECT_EQ(model->state(), "written");
    shot = shoot("digest-written");
    EXPECT_GT(ink(shot, "digestFooter"), 10);
    EXPECT_GT(ink(shot, "panel"), 400);
}

TEST_F(AIDigestScreenshot, WeekPanel)
{
    ASSERT_NO_FATAL_FAILURE(load("WeekDigestPanel"));
    EXPECT_EQ(model->title(), "Week digest");
    const QImage shot = shoot("week-idle");
    EXPECT_GT(ink(shot, "digestTitle"), 10);
}
