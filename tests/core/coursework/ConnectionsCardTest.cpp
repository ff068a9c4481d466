#include "CourseworkFixture.h"
#include "StandInServices.h"
#include "FakeEventStore.h"
#include "FakeScriptRunner.h"
#include "TestLane.h"

#include "calendar/AppleCalendarBridge.h"
#include "notes/AppleNotesService.h"
#include "platform/ScriptRunner.h"
#include "settings/CalendarConnectionsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Records = Outcome<QList<CanvasAssignment>>;

class ConnectionsTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        bridge = std::make_unique<AppleCalendarBridge>(&store, &clock, prefs());
        notes = std::make_unique<AppleNotesService>(&scripts, prefs(), standInAccount(), notesLane);
        model = std::make_unique<CalendarConnectionsModel>(bridge.get(), service.get(), notes.get());
        tester = std::make_unique<QAbstractItemModelTester>(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        tester.reset();
        model.reset();
        bridge.reset();
        notes.reset();
        ServiceFixture::TearDown();
    }

    QString row(const QString &key) const
    {
        for (int i = 0; i < model->rowCount(); ++i) {
            const QModelIndex ix = model->index(i);
            if (ix.data(CalendarConnectionsModel::KeyRole) == key)
                return ix.data(CalendarConnectionsModel::DetailRole).toString() + " | " +
                    ix.data(CalendarConnectionsModel::ButtonTitleRole).toString() +
                    (ix.data(CalendarConnectionsModel::ConnectedRole).toBool() ? " | on" : " | off");
        }
        return {};
    }

    void linkWith(const std::function<void(std::function<void(bool)>)> &start, const QString &kind)
    {
        std::optional<bool> ok;
        start([&](bool v) { ok = v; });
        if (kind == "signIn") {
            readers.take("signIn").answerSignIn(Outcome<GoogleClassroom::Tokens>::success({"at", QString("rt")}));
            readers.take("classroom").answer(Records::success({}));
        } else {
            readers.take(kind).answer(Records::success({}));
        }
        ASSERT_TRUE(spinUntil([&] { return ok.has_value(); }));
    }

    FakeEventStore store;
    FakeScriptRunner scripts;
    TestLane notesLane;
    std::unique_ptr<AppleNotesService> notes;
    std::unique_ptr<AppleCalendarBridge> bridge;
    std::unique_ptr<CalendarConnectionsModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ConnectionsTest, RowsForEachLinkMethod)
{
    EXPECT_EQ(row("canvas"), "Assignments and due dates | Connect Canvas | off");
    EXPECT_EQ(row("classroom"), "Assignments and due dates | Connect Classroom | off");

    linkWith([this](auto done) { service->linkGoogleClassroom(done); }, "signIn");
    EXPECT_EQ(row("canvas"), "Assignments and due dates | Connect Canvas | off");
    EXPECT_EQ(row("classroom"), QString::fromUtf8("Connected · read only | Disconnect | on"));

    QSignalSpy sheet(model.get(), &CalendarConnectionsModel::linkSheetRequested);
    model->press("canvas");
    ASSERT_EQ(sheet.count(), 1);
    EXPECT_EQ(sheet.at(0).at(0).value<CanvasAPIManager::LinkMethod>(), CanvasAPIManager::LinkMethod::AccessToken);

    linkWith([this](auto done) { service->linkCalendarFeed("webcal://s.instructure.com/f.ics", done); }, "feed");
    EXPECT_EQ(row("canvas"), "Connected | Disconnect | on");
    EXPECT_EQ(row("classroom"), "Assignments and due dates | Connect Classroom | off");
    model->press("classroom");
    EXPECT_EQ(sheet.at(1).at(0).value<CanvasAPIManager::LinkMethod>(), CanvasAPIManager::LinkMethod::Classroom);

    model->press("canvas"); // disconnects whatever the method
    EXPECT_EQ(service->linkMethod(), std::nullopt);
    EXPECT_EQ(model->index(1).data(CalendarConnectionsModel::AccessibleNameRole), "Connect Canvas, Canvas LMS");
}

TEST_F(ConnectionsTest, CalendarRowAndItsButton)
{
    EXPECT_EQ(row("calendar"), "Events and reminders on this computer | Connect Calendar & Reminders | off");
    store.grantEvents = false;
    model->press("calendar");
    EXPECT_EQ(row("calendar"), "Access is off in Sarvel | Allow Calendar Access | off");

    // The button forgets the remembered refusal and asks again.
    store.grantEvents = true;
    store.grantReminders = true;
    model->press("calendar");
    EXPECT_EQ(row("calendar"), "Connected | Disconnect | on");
    model->press("calendar");
    EXPECT_EQ(row("calendar"), "Events and reminders on this computer | Connect Calendar & Reminders | off");
}

// Where Gnote can be neither reached nor started, the row says so and offers nothing, whatever
// was chosen before.
TEST_F(ConnectionsTest, NotesRowOffersNothingWhereTheNotesAppCannotBeRead)
{
    standInAccount()->setUserID(QString("u1"));
    prefs()->setValue("appleNotes.connected-u1", true);
    notes->activateAccount();
    ASSERT_TRUE(notesLane.settle());
    EXPECT_FALSE(notes->isAvailable());
    EXPECT_FALSE(notes->isConnected());
    EXPECT_EQ(row("notes"), "Can't be read on this computer |  | off");
    model->press("notes");
    EXPECT_FALSE(notes->isConnected());
    EXPECT_TRUE(scripts.recorded().isEmpty() && scripts.recordedRequests().isEmpty()) << "nothing is asked of a notes app";
    EXPECT_EQ(row("notes"), "Can't be read on this computer |  | off");
}

TEST_F(ConnectionsTest, NotesRowConnectsAndForgets)
{
    // A desktop where Gnote can be read: the row follows once the activation has asked.
    scripts.notesApp = true;
    standInAccount()->setUserID(QString("u1"));
    EXPECT_EQ(row("notes"), "Can't be read on this computer |  | off");
    notes->activateAccount();
    ASSERT_TRUE(notesLane.settle());
    EXPECT_EQ(row("notes"), "Show your notes next to Sarvel's | Connect Gnote | off");
    EXPECT_EQ(model->index(3).data(CalendarConnectionsModel::TitleRole), "Gnote");
    EXPECT_EQ(model->index(3).data(CalendarConnectionsModel::AccessibleNameRole), "Connect Gnote, Gnote");
    model->press("notes");
    EXPECT_EQ(row("notes"), QString::fromUtf8("Connected · read on this computer only | Disconnect | on"));
    EXPECT_TRUE(prefs()->boolValue("appleNotes.connected-u1"));
    model->press("notes");
    EXPECT_FALSE(prefs()->contains("appleNotes.connected-u1"));
}

} // namespace
