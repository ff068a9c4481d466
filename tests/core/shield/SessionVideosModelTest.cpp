#include "FakeScriptRunner.h"
#include "StandInServices.h"
#include "FakeWorkspace.h"
#include "TestEnvironment.h"
#include "TestLane.h"

#include "shield/AppBlockingManager.h"
#include "shield/SessionVideosModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class SessionVideosTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        blocker = std::make_unique<AppBlockingManager>(&workspace, &scripts, prefs(), standInAccount(), sweepLane);
        card = std::make_unique<SessionVideosModel>(blocker.get());
        tester = std::make_unique<QAbstractItemModelTester>(card.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        tester.reset();
        card.reset();
        blocker.reset();
        SarvelTest::TearDown();
    }
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < card->rowCount(); ++i)
            out.append(card->data(card->index(i), SessionVideosModel::VideoIDRole).toString());
        return out;
    }
    void add(const QString &links)
    {
        card->setLinks(links);
        card->add();
    }

    FakeWorkspace workspace;
    FakeScriptRunner scripts;
    TestLane sweepLane; // the tab sweeps' lane
    std::unique_ptr<AppBlockingManager> blocker;
    std::unique_ptr<SessionVideosModel> card;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(SessionVideosTest, AddingLinks)
{
    const struct
    {
        QString links;
        QStringList rows;
        QString fieldAfter;
        QString note;
    } cases[] = {
        // Two links of one video add one row.
        {"https://youtu.be/AAAAAAAAAAA and https://www.youtube.com/watch?v=AAAAAAAAAAA", {"AAAAAAAAAAA"}, "", ""},
        // Three videos in the order of the text; `v` after other parameters counts.
        {"youtu.be/CCCCCCCCCCC\nhttps://www.youtube.com/watch?t=10&v=BBBBBBBBBBB youtube.com/shorts/DDDDDDDDDDD",
         {"AAAAAAAAAAA", "CCCCCCCCCCC", "BBBBBBBBBBB", "DDDDDDDDDDD"},
         "",
         ""},
        // A video already listed: the field empties, nothing else happens.
        {"youtu.be/BBBBBBBBBBB", {"AAAAAAAAAAA", "CCCCCCCCCCC", "BBBBBBBBBBB", "DDDDDDDDDDD"}, "", ""},
        // No link: the text stays for correction.
        {"https://www.youtube.com/@channel",
         {"AAAAAAAAAAA", "CCCCCCCCCCC", "BBBBBBBBBBB", "DDDDDDDDDDD"},
         "https://www.youtube.com/@channel",
         "No YouTube video links found. Paste a link like youtube.com/watch?v=\u2026 or youtu.be/\u2026"},
        {"   ",
         {"AAAAAAAAAAA", "CCCCCCCCCCC", "BBBBBBBBBBB", "DDDDDDDDDDD"},
         "   ",
         "No YouTube video links found. Paste a link like youtube.com/watch?v=\u2026 or youtu.be/\u2026"},
    };
    for (const auto &c : cases) {
        add(c.links);
        EXPECT_EQ(rows(), c.rows) << qPrintable(c.links);
        EXPECT_EQ(card->links(), c.fieldAfter) << qPrintable(c.links);
        EXPECT_EQ(card->note(), c.note) << qPrintable(c.links);
    }
    // Editing alone keeps the note; the next successful add clears it.
    card->setLinks("youtu.be/EEEEEEEEEEE");
    EXPECT_TRUE(card->hasNote());
    card->add();
    EXPECT_FALSE(card->hasNote());
    EXPECT_EQ(rows().size(), 5);
}

TEST_F(SessionVideosTest, AFullListSaysSoAndKeepsTheLinks)
{
    QStringList ids;
    for (int i = 0; i < 49; ++i)
        ids.append(QStringLiteral("id%1").arg(i, 9, 10, QLatin1Char('0')));
    blocker->setAllowedVideoIDs(ids);
    EXPECT_EQ(card->rowCount(), 49);

    add("youtu.be/AAAAAAAAAAA youtu.be/BBBBBBBBBBB youtu.be/CCCCCCCCCCC");
    EXPECT_EQ(card->rowCount(), 50);
    EXPECT_EQ(rows().last(), "AAAAAAAAAAA");
    EXPECT_EQ(card->note(), AppBlockingManager::listFullText());
    EXPECT_EQ(card->links(), "youtu.be/AAAAAAAAAAA youtu.be/BBBBBBBBBBB youtu.be/CCCCCCCCCCC");

    // Room again: the same paste goes through.
    card->remove("id000000000");
    card->remove("id000000001");
    card->add();
    EXPECT_EQ(rows().mid(47), (QStringList{"AAAAAAAAAAA", "BBBBBBBBBBB", "CCCCCCCCCCC"}));
    EXPECT_FALSE(card->hasNote());
    EXPECT_TRUE(card->links().isEmpty());
}

TEST_F(SessionVideosTest, RowsFollowTheShieldAndCarryTheirLinks)
{
    QSignalSpy count(card.get(), &SessionVideosModel::countChanged);
    blocker->allowVideos("https://youtu.be/AAAAAAAAAAA https://youtu.be/BBBBBBBBBBB");
    EXPECT_EQ(rows(), (QStringList{"AAAAAAAAAAA", "BBBBBBBBBBB"}));
    EXPECT_EQ(count.count(), 1);
    const QModelIndex first = card->index(0);
    EXPECT_EQ(card->data(first, SessionVideosModel::LinkLabelRole).toString(), "youtu.be/AAAAAAAAAAA");
    EXPECT_EQ(card->data(first, SessionVideosModel::LinkURLRole).toString(), "https://youtu.be/AAAAAAAAAAA");
    EXPECT_EQ(card->data(first, SessionVideosModel::RemoveAccessibleNameRole).toString(), "Stop allowing video AAAAAAAAAAA");

    blocker->setAllowedVideoIDs({"AAAAAAAAAAA", "BBBBBBBBBBB", "AAAAAAAAAAA"});
    card->remove("AAAAAAAAAAA");
    EXPECT_EQ(rows(), (QStringList{"BBBBBBBBBBB"}));
    blocker->setAllowedVideoIDs({});
    EXPECT_EQ(card->rowCount(), 0);
}

TEST_F(SessionVideosTest, AllowNeedsMoreThanBlanks)
{
    const struct
    {
        QString links;
        bool canAllow;
    } cases[] = {{"", false}, {"  \t ", false}, {" x ", true}, {"\n", true}};
    for (const auto &c : cases) {
        card->setLinks(c.links);
        EXPECT_EQ(card->canAllow(), c.canAllow) << qPrintable(c.links);
    }
    EXPECT_EQ(SessionVideosModel::placeholder(), "youtube.com/watch?v=\u2026 or youtu.be/\u2026");
}

// The card promises that the rest of YouTube closes only while a browser here takes the sweep.
TEST_F(SessionVideosTest, ExplanationPromisesClosingOnlyWithAConnectedBrowser)
{
    class Connected : public FakeScriptRunner
    {
    public:
        int automationPermission(bool isBrowser, bool isRunning) const override { return isBrowser && isRunning ? 0 : NotRunning; }
    };
    Connected connected;
    SessionVideosModel withBrowser(blocker.get(), &connected);
    EXPECT_EQ(withBrowser.explanation(),
              "Need YouTube for schoolwork? Paste the video links here. Only these videos stay open; the rest of YouTube still closes.");
    for (const ScriptRunner *none : {static_cast<const ScriptRunner *>(nullptr), static_cast<const ScriptRunner *>(&scripts)}) {
        SessionVideosModel without(blocker.get(), none);
        EXPECT_EQ(without.explanation(), "Need YouTube for schoolwork? Paste the video links here. No browser is connected here, "
                                         "so YouTube tabs stay open; once one is, only these videos do.");
    }
}

} // namespace
