#include "CourseworkFixture.h"
#include "StandInServices.h"

#include "coursework/AssignmentsCardModel.h"
#include "coursework/LinkSheetModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Records = Outcome<QList<CanvasAssignment>>;

// The service as it stands after a link and loads, set directly.
class StubCanvas : public CanvasAPIManager
{
public:
    StubCanvas() : CanvasAPIManager(standInCanvasServices()) {}
    void set(bool linked, bool loading, bool synced, QList<CanvasAssignment> list)
    {
        m_linkMethod = linked ? std::optional(LinkMethod::AccessToken) : std::nullopt;
        m_isLoading = loading;
        m_lastSynced = synced ? std::optional(QDateTime::currentDateTime()) : std::nullopt;
        m_assignments = list;
        emit linkMethodChanged();
        emit assignmentsChanged();
    }
    void refresh(std::function<void()> done) override
    {
        ++refreshes;
        if (done)
            done();
    }
    int refreshes = 0;
};

class CardTest : public ServiceFixture
{
protected:
    struct Started
    {
        QString goal;
        int minutes = 0;
        bool intro = false;
    };

    AssignmentsCardModel::Services services(CanvasAPIManager *canvas)
    {
        AssignmentsCardModel::Services s;
        s.canvas = canvas;
        s.clock = &clock;
        s.startFocus = [this](const QString &goal, int minutes, bool intro) { started.append({goal, minutes, intro}); };
        s.allowVideos = [this](const QString &links) { allowed.append(links); };
        s.reduceMotion = [this] { return reduceMotion; };
        return s;
    }

    void linkService(const QList<CanvasAssignment> &list)
    {
        std::optional<bool> ok;
        service->link("school.instructure.com", "t", [&](bool v) { ok = v; });
        readers.take("canvas").answer(Records::success(list));
        ASSERT_TRUE(spinUntil([&] { return ok.has_value(); }));
    }

    QList<Started> started;
    QStringList allowed;
    bool reduceMotion = false;
};

TEST_F(CardTest, StatusLineByLoadState)
{
    StubCanvas canvas;
    AssignmentsCardModel card(services(&canvas));
    QAbstractItemModelTester tester(&card, QAbstractItemModelTester::FailureReportingMode::Fatal);
    struct Case
    {
        bool linked, loading, synced, rows;
        QString status;
    };
    const QList<Case> cases = {
        {false, false, true, true, ""},
        {true, false, false, true, ""},
        {true, true, true, false, "Loading assignments…"},
        {true, false, false, false, "Loading assignments…"},
        {true, false, true, false, "No upcoming assignments."},
    };
    for (const Case &c : cases) {
        canvas.set(c.linked, c.loading, c.synced, c.rows ? QList<CanvasAssignment>{assignment("a")} : QList<CanvasAssignment>{});
        EXPECT_EQ(card.statusText(), c.status);
        EXPECT_EQ(card.rowCount(), c.linked && c.rows ? 1 : 0);
    }
    // Appearing loads once, only while linked and not yet loaded.
    canvas.set(true, false, false, {});
    card.appear();
    canvas.set(true, false, true, {});
    card.appear();
    canvas.set(false, false, false, {});
    card.appear();
    EXPECT_EQ(canvas.refreshes, 1);
}

TEST_F(CardTest, DetailLines)
{
    qputenv("LANG", "en_US.UTF-8");
    const QDateTime now = clock.now();
    CanvasAssignment a = assignment("x");
    EXPECT_EQ(AssignmentsCardModel::detailLine(a, now), "No due date");
    a.courseName = "Biology";
    EXPECT_EQ(AssignmentsCardModel::detailLine(a, now), "Biology • No due date");
    a.dueDate = now.addSecs(-60);
    EXPECT_TRUE(AssignmentsCardModel::detailLine(a, now).startsWith("Biology • Was due "))
        << AssignmentsCardModel::detailLine(a, now).toStdString();
    a.dueDate = now;
    EXPECT_TRUE(AssignmentsCardModel::detailLine(a, now).startsWith("Biology • Due "));
    a.courseName.clear();
    EXPECT_TRUE(AssignmentsCardModel::detailLine(a, now).startsWith("Due "));
}

TEST_F(CardTest, TimeLimitStepsAndStart)
{
    linkService({[&] {
                     auto a = assignment("api-1", clock.now().addDays(1), "Essay");
                     a.videoIDs = {"dQw4w9WgXcQ", "9bZkp7q19f0"};
                     return a;
                 }(),
                 assignment("api-2", clock.now().addDays(2), "Quiz")});
    AssignmentsCardModel card(services(service.get()));
    QAbstractItemModelTester tester(&card, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(card.focusMinutes(), 25);
    card.setMinutesFromSlider(42.9);
    EXPECT_EQ(card.focusMinutes(), 40);
    card.setMinutesFromSlider(500);
    EXPECT_EQ(card.focusMinutes(), 180);
    card.setMinutesFromSlider(1);
    EXPECT_EQ(card.focusMinutes(), 5);
    card.setFocusMinutes(30);
    EXPECT_EQ(card.minutesText(), "30 min");
    EXPECT_EQ(card.sliderAccessibleValue(), "30 minutes");
    EXPECT_EQ(card.startText(), "Start 30 min focus");
    EXPECT_EQ(card.data(card.index(0), AssignmentsCardModel::StartAccessibleNameRole), "Start 30 minute focus on Essay");

    card.toggle("api-1");
    card.toggle("api-2"); // one row open at a time; the limit stays
    EXPECT_EQ(card.selectedAssignmentID(), "api-2");
    EXPECT_EQ(card.focusMinutes(), 30);

    card.start("api-1");
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].goal, "Essay");
    EXPECT_EQ(started[0].minutes, 30);
    EXPECT_TRUE(started[0].intro);
    EXPECT_EQ(allowed, QStringList{"https://youtu.be/dQw4w9WgXcQ https://youtu.be/9bZkp7q19f0"});
    EXPECT_EQ(card.selectedAssignmentID(), "");

    reduceMotion = true;
    card.start("api-2");
    EXPECT_FALSE(started[1].intro);
    EXPECT_EQ(allowed[1], ""); // handed over even without videos
}

TEST_F(CardTest, MarkDoneUndoAndCountLines)
{
    linkService({assignment("api-1", clock.now().addDays(1), "Essay"), assignment("api-2", clock.now().addDays(2), "Quiz")});
    AssignmentsCardModel card(services(service.get()));
    QAbstractItemModelTester tester(&card, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(card.footer(), AssignmentsCardModel::Footer::Empty);
    card.toggle("api-1");
    card.markDone("api-1");
    EXPECT_EQ(card.rowCount(), 1);
    EXPECT_EQ(card.selectedAssignmentID(), "");
    EXPECT_EQ(card.footer(), AssignmentsCardModel::Footer::Undo);
    EXPECT_EQ(card.undoText(), "Marked \"Essay\" as done.");
    EXPECT_EQ(card.undoAccessibleName(), "Undo marking Essay as done");
    card.markDone("api-2");
    EXPECT_EQ(card.undoText(), "Marked \"Quiz\" as done.");
    card.undo();
    EXPECT_EQ(card.rowCount(), 1);
    EXPECT_EQ(card.footer(), AssignmentsCardModel::Footer::Count);
    EXPECT_EQ(card.countText(), "1 checked off by hand");
    card.showAgain();
    EXPECT_EQ(card.rowCount(), 2);
    EXPECT_EQ(card.footer(), AssignmentsCardModel::Footer::Empty);

    card.toggle("api-1");
    card.unlink();
    EXPECT_EQ(card.selectedAssignmentID(), "");
    EXPECT_FALSE(card.isLinked());
    EXPECT_EQ(card.rowCount(), 0);
}

TEST_F(CardTest, LinkSheetCanSubmit)
{
    bool classroom = false;
    LinkSheetModel sheet(service.get(), [&] { return classroom; });
    using LM = CanvasAPIManager::LinkMethod;
    struct Case
    {
        LM method;
        QString address, token, feed;
        bool can;
    };
    const QList<Case> cases = {
        {LM::AccessToken, "   ", "tok", "", false},
        {LM::AccessToken, "school.edu", " \t ", "", false},
        {LM::AccessToken, "school.edu", "tok", "", true},
        {LM::AccessToken, "school.edu", "\n", "", true}, // line breaks are not trimmed here
        {LM::CalendarFeed, "school.edu", "tok", "", false},
        {LM::CalendarFeed, "", "", "webcal://x", true},
        {LM::Classroom, "", "", "", false},
    };
    for (const Case &c : cases) {
        sheet.setMethod(c.method);
        sheet.setSchoolAddress(c.address);
        sheet.setAccessToken(c.token);
        sheet.setFeedURL(c.feed);
        EXPECT_EQ(sheet.canSubmit(), c.can) << int(c.method) << " " << c.address.toStdString();
    }
    EXPECT_EQ(sheet.submitTitle(), "Sign in with Google");
    EXPECT_EQ(sheet.classroomHint(), "Google Classroom isn't set up in this version of Sarvel yet.");
    classroom = true;
    EXPECT_TRUE(sheet.canSubmit());

    // Switching keeps what was typed, and clears a stale message.
    sheet.setMethod(CanvasAPIManager::LinkMethod::AccessToken);
    sheet.setSchoolAddress("school.edu");
    sheet.setAccessToken("tok");
    sheet.setMethod(CanvasAPIManager::LinkMethod::CalendarFeed);
    sheet.setFeedURL("");
    EXPECT_FALSE(sheet.canSubmit());
    service->linkCalendarFeed("nonsense", {});
    EXPECT_FALSE(sheet.errorText().isEmpty());
    sheet.setMethod(CanvasAPIManager::LinkMethod::AccessToken);
    EXPECT_TRUE(sheet.canSubmit());
    EXPECT_EQ(sheet.schoolAddress(), "school.edu");
    EXPECT_TRUE(sheet.errorText().isEmpty());
}

TEST_F(CardTest, LinkSheetSubmitsAndClosesOnlyOnSuccess)
{
    LinkSheetModel sheet(service.get(), [] { return true; });
    QSignalSpy closed(&sheet, &LinkSheetModel::closeRequested);
    sheet.setSchoolAddress("school.instructure.com");
    sheet.setAccessToken("tok");
    sheet.submit();
    EXPECT_TRUE(sheet.isLoading());
    EXPECT_FALSE(sheet.submitEnabled());
    sheet.submit(); // Return while it runs does nothing
    readers.take("canvas").answer(Records::failure(CanvasError::ofStatus(404)));
    EXPECT_FALSE(readers.waiting("canvas"));
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(sheet.errorText(), "No Canvas site found at that address. Check your school's Canvas URL.");

    sheet.submit();
    readers.take("canvas").answer(Records::success({}));
    ASSERT_TRUE(spinUntil([&] { return closed.count() == 1; }));

    // Cancel during a Google sign-in ends the sign-in.
    sheet.setMethod(CanvasAPIManager::LinkMethod::Classroom);
    sheet.submit();
    ASSERT_TRUE(readers.waiting("signIn"));
    sheet.cancel();
    EXPECT_EQ(readers.cancels, 1);
    EXPECT_EQ(closed.count(), 2);
}

// A sheet that goes away by any means (Escape, a click outside, the window closing) ends the
// Google sign-in it started; a Canvas link it started still runs to its end.
TEST_F(CardTest, ClosedSheetEndsItsGoogleSignInOnly)
{
    {
        auto sheet = std::make_unique<LinkSheetModel>(service.get(), [] { return true; });
        sheet->setMethod(CanvasAPIManager::LinkMethod::Classroom);
        sheet->submit();
        ASSERT_TRUE(readers.waiting("signIn"));
        sheet.reset();
        EXPECT_EQ(readers.cancels, 1);
        readers.take("signIn").answerSignIn(
            Outcome<GoogleClassroom::Tokens>::failure(ClassroomFailure{ClassroomFailure::Kind::Cancelled}));
        EXPECT_FALSE(service->isLoading());
    }
    {
        auto sheet = std::make_unique<LinkSheetModel>(service.get(), [] { return true; });
        sheet->setSchoolAddress("school.instructure.com");
        sheet->setAccessToken("tok");
        sheet->submit();
        sheet.reset();
        EXPECT_EQ(readers.cancels, 1);
        readers.take("canvas").answer(Records::success({}));
        EXPECT_TRUE(spinUntil([&] { return service->linkMethod().has_value() && !service->isLoading(); }));
    }
    {
        // Switching the method after the sign-in started still ends it on close.
        LinkSheetModel sheet(service.get(), [] { return true; });
        sheet.setMethod(CanvasAPIManager::LinkMethod::Classroom);
        sheet.submit();
        sheet.setMethod(CanvasAPIManager::LinkMethod::CalendarFeed);
        sheet.closed();
        EXPECT_EQ(readers.cancels, 2);
    }
}

} // namespace
