#include "ScreenshotChecks.h"
#include "StandInServices.h"

#include "account/AccountScope.h"
#include "account/AgeGate.h"
#include "ai/AIDigestPanelModel.h"
#include "ai/AIDigestStore.h"
#include "ai/AITaskFormatter.h"

namespace {

// Holds each digest request until the test answers it.
class HeldAI : public AITaskFormatter
{
public:
    explicit HeldAI(AgeGate *gate) : AITaskFormatter(standInAIServices(gate)) {}
    AIRequest remindersDigest(const QList<DigestReminder> &, const QDateTime &, std::function<void(const TextResult &)> done) override
    {
        // Only the latest callback is kept; a second request replaces the one before it, which can
        // then no longer be answered.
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
        // Sets the base class's field directly, so the change signal has to be sent by hand for
        // listeners to hear of it.
        m_provider = p;
        emit providerChanged();
    }
    std::function<void(const TextResult &)> pending;
};

// The digest panels in each of their states. The pictures are kept where SARVEL_AI_SHOT_DIR
// points.
class AIDigestScreenshot : public ScreenshotTest
{
protected:
    AIDigestScreenshot() : ScreenshotTest(nullptr, "SARVEL_AI_SHOT_DIR") { shotSettleMs = 500; } // the loader's first frames

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        AITaskFormatter::setShared(&ai);
        AIDigestStore::setShared(&store);
        shareSession();
    }
    void TearDown() override
    {
        // The scene closes first, while the client and store its panel uses are still shared.
        closeScene();
        AITaskFormatter::setShared(nullptr);
        AIDigestStore::setShared(nullptr);
        ScreenshotTest::TearDown();
    }
    void load(const QByteArray &panel)
    {
        // The panel starts at 40 and is 560 wide, which leaves 40 on the right of the 640 wide
        // window.
        ScreenshotTest::load(panel + " { objectName: 'panel'; x: 40; y: 40; width: 560 }", {640, 520}, QColor(0x15, 0x16, 0x1a));
        QQuickItem *item = named("panel");
        ASSERT_TRUE(item);
        // The panel's own model, so the test drives the very object that is drawn; another type
        // casts to null and stops at the assertion.
        model = qobject_cast<AIDigestPanelModel *>(item->property("model").value<QObject *>());
        ASSERT_TRUE(model);
    }
    int ink(const QImage &shot, const char *objectName)
    {
        return inkedPixels(shot, rectOf(objectName), QColor(0x15, 0x16, 0x1a));
    }

    AgeGate aiGate{Clock::system(), Preferences::standard(), standInAccount(), nullptr};
    // Built from the gate's address, so the gate must be declared above it.
    HeldAI ai{&aiGate};
    AIDigestStore store;
    AIDigestPanelModel *model = nullptr;
};

TEST_F(AIDigestScreenshot, IdleWritingFailedWritten)
{
    ASSERT_NO_FATAL_FAILURE(load("RemindersDigestPanel"));
    EXPECT_EQ(model->state(), "idle");
    QImage shot = shoot("digest-idle");
    EXPECT_GT(ink(shot, "panel"), 200);
    EXPECT_GT(ink(shot, "digestButton"), 10);
    checkScreen({"Reminders digest", "Sends your open reminders' titles, due dates, lists and priority (never their notes) to",
                 "Write Digest"});

    model->run();
    // Calling an empty std::function throws, so the test stops here if run() made no request.
    ASSERT_TRUE(ai.pending);
    EXPECT_EQ(model->state(), "writing");
    shot = shoot("digest-writing");
    EXPECT_GT(ink(shot, "digestButton"), 10);
    checkScreen({"Reminders digest"});

    // The state is read straight after this call, so the model must take the answer before the
    // callback returns.
    ai.pending(AITaskFormatter::FormatterError::of(AITaskFormatter::FormatterError::MissingAPIKey));
    EXPECT_EQ(model->state(), "failed");
    shot = shoot("digest-failed");
    EXPECT_GT(ink(shot, "digestError"), 10);
    EXPECT_GT(ink(shot, "openSettings"), 5);
    checkScreen({"Reminders digest", "Open Settings", model->errorText()});

    // Named before the second run, since the footer checked below credits Claude.
    ai.setProvider(AITaskFormatter::Provider::Claude);
    model->run();
    ai.pending(QStringLiteral("### Needs attention\n- **Biology lab** due today, 3:00 PM\n- Email Mr. Lee <b>not bold</b>\n"
                              "### Coming up\n1. Essay draft on Thursday\n2. Read [the guide](https://example.org)\n"
                              "> A quoted line\n---\n| Day | Task |\n|---|---|\n| Tue | Lab |"));
    EXPECT_EQ(model->state(), "written");
    shot = shoot("digest-written");
    EXPECT_GT(ink(shot, "digestFooter"), 10);
    EXPECT_GT(ink(shot, "panel"), 400);
    checkScreen({"Needs attention", "Biology lab", "Email Mr. Lee", "Coming up", "Essay draft on Thursday", "A quoted line",
                 "Written by Claude", "Write Again"});
}

TEST_F(AIDigestScreenshot, WeekPanel)
{
    ASSERT_NO_FATAL_FAILURE(load("WeekDigestPanel"));
    EXPECT_EQ(model->title(), "Week digest");
    const QImage shot = shoot("week-idle");
    EXPECT_GT(ink(shot, "digestTitle"), 10);
    checkScreen({"Week digest", "Plan My Week"});
}

} // namespace
