#include "FakeScriptRunner.h"
#include "TestEnvironment.h"
#include "StandInServices.h"
#include "foundation/Clock.h"
#include "platform/Worker.h"
#include "notes/AppleNotesListModel.h"
#include "notes/AppleNotesService.h"
#include "TestLane.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSemaphore>
#include <QSignalSpy>

namespace {

// Answers the listing and the texts as the notes application would, one after another.
class NotesScripts : public ScriptRunner
{
public:
    bool isAvailable() const override { return true; }
    bool readsNotesApp() const override { return true; }
    ScriptResult run(const ScriptRequest &request) override
    {
        QMutexLocker lock(&mutex);
        requests << request;
        if (gate)
            gate->acquire();
        switch (request.op) {
        case ScriptRequest::Op::NotesListing:
            return listing;
        case ScriptRequest::Op::NotesTexts:
            return texts;
        default:
            return {};
        }
    }
    static ScriptResult list(const QVariantList &items)
    {
        ScriptResult r;
        r.listValue = items;
        return r;
    }
    QMutex mutex;
    QList<ScriptRequest> requests;
    ScriptResult listing = list({});
    ScriptResult texts = list({});
    QSemaphore *gate = nullptr;
};

QDateTime at(int minutes)
{
    return QDateTime(QDate(2026, 1, 5), QTime(9, 0)).addSecs(minutes * 60);
}

// One folder's item of the listing reply: its identifiers, names and dates.
QVariant folder(const QVariantList &ids, const QVariantList &names, const QVariantList &dates)
{
    return QVariant(QVariantList{QVariant(ids), QVariant(names), QVariant(dates)});
}

class AppleNotesTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        standInAccount()->setUserID(QStringLiteral("A"));
        service = std::make_unique<AppleNotesService>(&scripts, prefs(), standInAccount(), lane);
        // The activation asks whether the notes application can be read.
        service->activateAccount();
        ASSERT_TRUE(lane.settle());
        ASSERT_TRUE(service->isAvailable());
        scripts.requests.clear();
    }
    void TearDown() override
    {
        service.reset();
        SarvelTest::TearDown();
    }
    NotesScripts scripts;
    TestLane lane; // reads hold on the scripts' gate, so they run on a thread of their own
    std::unique_ptr<AppleNotesService> service;
};

TEST(AppleNotes, PreviewRule)
{
    const QString text = QStringLiteral("Shopping\nmilk\n\n  eggs \n");
    EXPECT_EQ(AppleNotesService::preview(text, "Shopping"), "milk eggs");
    EXPECT_EQ(AppleNotesService::preview(text, "Groceries"), "Shopping milk eggs");
    EXPECT_EQ(AppleNotesService::preview("Only title", " Only title\t"), "");
    EXPECT_EQ(AppleNotesService::preview(QStringLiteral("a\u2028b\r\nc\rd"), ""), "a b c d");
    EXPECT_EQ(AppleNotesService::preview("shopping\nx", "Shopping"), "shopping x"); // case counts
    const QString exact(200, QLatin1Char('x'));
    EXPECT_EQ(AppleNotesService::preview(exact, ""), exact);
    EXPECT_EQ(AppleNotesService::preview(exact + "y", ""), exact);
    // Cut by characters as people see them, never inside one.
    const QString flags = QString(199, QLatin1Char('x')) + QStringLiteral("\U0001F1EB\U0001F1F7");
    EXPECT_EQ(AppleNotesService::preview(flags + "z", ""), flags);
}

TEST(AppleNotes, ListingKeepsTheThirtyNewestFirstIdentifierWins)
{
    QVariantList ids, names, dates;
    for (int i = 0; i < 31; ++i) {
        ids << QStringLiteral("n%1").arg(i);
        names << QStringLiteral("Note %1").arg(i);
        dates << at(i);
    }
    const QVariantList reply = {
        folder(ids, names, dates),
        folder({"tie-a", "tie-b", "n30", 42}, {"A"}, {at(100), at(100), at(500), at(1)}),
        QVariantList{QVariant(QVariantList{"bad"}), QVariant(QVariantList{})}, // not three lists
        "not a list",
    };
    const auto notes = AppleNotesService::notesFromListing(reply);
    ASSERT_EQ(notes.size(), 30);
    EXPECT_EQ(notes[0].id, "tie-a"); // equal dates keep the listing order
    EXPECT_EQ(notes[1].id, "tie-b");
    EXPECT_EQ(notes[1].title, ""); // no name
    EXPECT_EQ(notes[2].id, "n30"); // the first occurrence wins, with its own date
    EXPECT_EQ(notes[2].modified, at(30));
    EXPECT_EQ(notes.last().id, "n3"); // n0..n2 dropped
}

TEST_F(AppleNotesTest, ConnectReadsAndPublishesWithPreviews)
{
    scripts.listing = NotesScripts::list({folder({"p1", "p2"}, {"Shopping", "Ideas"}, {at(1), at(2)})});
    scripts.texts = NotesScripts::list({"Ideas\nbuild a boat", "Shopping\nmilk"});
    QSignalSpy loading(service.get(), &AppleNotesService::isLoadingChanged);
    service->connect();
    EXPECT_TRUE(service->isLoading());
    EXPECT_TRUE(prefs()->boolValue("appleNotes.connected-A"));
    ASSERT_TRUE(lane.settle());
    EXPECT_FALSE(service->isLoading());
    ASSERT_EQ(service->notes().size(), 2);
    EXPECT_EQ(service->notes()[0].preview, "build a boat");
    EXPECT_EQ(service->notes()[1].preview, "milk");
    EXPECT_EQ(loading.count(), 2);
    // The texts are asked for the listed notes, newest first: the order their previews come in.
    ASSERT_EQ(scripts.requests.size(), 2);
    EXPECT_EQ(scripts.requests[0].op, ScriptRequest::Op::NotesListing);
    EXPECT_EQ(scripts.requests[1].op, ScriptRequest::Op::NotesTexts);
    EXPECT_EQ(scripts.requests[1].noteIds, (QStringList{"p2", "p1"}));

    // A failed text script still publishes the notes, without previews and without an error.
    scripts.texts.failed = true;
    service->refresh();
    ASSERT_TRUE(lane.settle());
    EXPECT_EQ(service->notes()[0].preview, "");
    EXPECT_FALSE(service->errorMessage());
}

TEST_F(AppleNotesTest, RefusedReadShowsItsTextAndKeepsTheNotes)
{
    scripts.listing = NotesScripts::list({folder({"p1"}, {"Kept"}, {at(1)})});
    service->connect();
    ASSERT_TRUE(lane.settle());
    const struct
    {
        std::optional<int> number;
        bool failed;
        const char *text;
    } cases[] = {
        {ScriptRunner::NotInstalled, true, "Gnote isn't installed on this computer. Install it, then refresh."},
        {ScriptRunner::NotPermitted, true, "Gnote refused to let Sarvel read your notes."},
        {-1712, true, "Gnote took too long to answer. Try refreshing."},
        {-1, true, "Couldn't read Gnote. Try refreshing."},
        {std::nullopt, true, "Couldn't read Gnote. Try refreshing."},
        {std::nullopt, false, "Couldn't read Gnote. Try refreshing."}, // no reply at all
    };
    for (const auto &c : cases) {
        scripts.listing = ScriptResult{};
        scripts.listing.failed = c.failed;
        scripts.listing.errorNumber = c.number;
        service->refresh();
        ASSERT_TRUE(lane.settle());
        EXPECT_EQ(service->errorMessage(), QString::fromUtf8(c.text));
        ASSERT_EQ(service->notes().size(), 1);
        EXPECT_EQ(service->notes()[0].title, "Kept");
    }
    // The first read of an empty library: no notes, no error, no text script.
    scripts.listing = NotesScripts::list({});
    scripts.requests.clear();
    service->refresh();
    ASSERT_TRUE(lane.settle());
    EXPECT_TRUE(service->notes().isEmpty());
    EXPECT_FALSE(service->errorMessage());
    EXPECT_EQ(scripts.requests.size(), 1);
}

TEST_F(AppleNotesTest, RefreshNeedsAConnectionAndOneReadAtATime)
{
    service->refresh();
    ASSERT_TRUE(lane.settle());
    EXPECT_TRUE(scripts.requests.isEmpty());

    QSemaphore gate;
    scripts.gate = &gate;
    service->connect();
    service->refresh(); // one under way already
    gate.release(10);
    ASSERT_TRUE(lane.settle());
    scripts.gate = nullptr;
    EXPECT_EQ(scripts.requests.size(), 1); // the listing only: nothing to read texts of
}

TEST_F(AppleNotesTest, AReadThatEndsAfterDisconnectOrAnotherAccountIsDropped)
{
    scripts.listing = NotesScripts::list({folder({"a1"}, {"Account A"}, {at(1)})});
    QSemaphore gate;
    scripts.gate = &gate;
    service->connect();
    service->disconnect();
    gate.release(10);
    ASSERT_TRUE(lane.settle());
    EXPECT_TRUE(service->notes().isEmpty());
    EXPECT_FALSE(service->isLoading());

    // Account B connected; A's late read must not land in B's section, and B reads its own.
    prefs()->setValue("appleNotes.connected-B", true);
    service->connect(); // A reads again...
    standInAccount()->setUserID(QStringLiteral("B"));
    scripts.listing = NotesScripts::list({folder({"b1"}, {"Account B"}, {at(2)})});
    service->activateAccount(); // ...and B activates before it ends
    gate.release(10);
    ASSERT_TRUE(lane.settle());
    scripts.gate = nullptr;
    EXPECT_TRUE(service->isConnected());
    ASSERT_EQ(service->notes().size(), 1);
    EXPECT_EQ(service->notes()[0].title, "Account B");

    // An account without the key: disconnected and empty.
    standInAccount()->setUserID(QStringLiteral("C"));
    service->activateAccount();
    EXPECT_FALSE(service->isConnected());
    EXPECT_TRUE(service->notes().isEmpty());
}

TEST_F(AppleNotesTest, OpeningANoteAsksForThatNoteAsGiven)
{
    // An identifier is a value of the request, never text of a script: quotes go as they are.
    service->openNote("p\"1");
    ASSERT_TRUE(lane.settle());
    ASSERT_EQ(scripts.requests.size(), 1);
    EXPECT_EQ(scripts.requests[0].op, ScriptRequest::Op::NotesShow);
    EXPECT_EQ(scripts.requests[0].noteIds, QStringList{"p\"1"});
    EXPECT_TRUE(scripts.requests[0].source.isEmpty());
}

// Whether Gnote can be read is learnt at the activation, off this thread; the status line
// follows it from "can't be read" to the connect explanation.
TEST_F(AppleNotesTest, TheStatusLineFollowsWhetherTheNotesAppCanBeRead)
{
    AppleNotesService fresh(&scripts, prefs(), standInAccount(), lane);
    AppleNotesListModel cards(&fresh, Clock::system());
    EXPECT_FALSE(fresh.isAvailable());
    EXPECT_EQ(cards.statusText(), AppleNotesService::unavailableText);
    fresh.activateAccount();
    ASSERT_TRUE(lane.settle());
    EXPECT_TRUE(fresh.isAvailable());
    EXPECT_EQ(cards.statusText(), AppleNotesListModel::connectExplanation);
}

TEST_F(AppleNotesTest, CardsShowTitlePreviewAndWhenEdited)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ManualClock clock(at(60 * 24 + 5)); // the next day
    AppleNotesListModel cards(service.get(), &clock);
    QAbstractItemModelTester tester(&cards, QAbstractItemModelTester::FailureReportingMode::Fatal);
    scripts.listing = NotesScripts::list({folder({"p1"}, {"Shopping"}, {at(0)})});
    scripts.texts = NotesScripts::list({"Shopping\nmilk"});
    service->connect();
    ASSERT_TRUE(lane.settle());
    ASSERT_EQ(cards.count(), 1);
    const QModelIndex i = cards.index(0);
    EXPECT_EQ(cards.data(i, AppleNotesListModel::TitleRole), "Shopping");
    EXPECT_EQ(cards.data(i, AppleNotesListModel::PreviewRole), "milk");
    EXPECT_EQ(cards.data(i, AppleNotesListModel::EditedRole), "Edited yesterday");
    service->disconnect();
    EXPECT_EQ(cards.count(), 0);
    QLocale::setDefault(QLocale::c());
}

} // namespace
