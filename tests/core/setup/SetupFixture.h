#pragma once

#include "../session/SessionFixture.h"
#include "StandInServices.h"

#include "setup/RephraseClient.h"
#include "setup/SessionSetupModel.h"
#include "setup/WorkspaceLineup.h"

// A rephrase client whose answers the test gives by hand.
class FakeRephraser : public RephraseClient
{
public:
    FakeRephraser() : RephraseClient(nullptr) {}
    struct Call
    {
        QString goal;
        AITaskFormatter::Context context;
        Done done;
        std::shared_ptr<bool> cancelled;
    };
    bool isEnabled() const override { return enabled; }
    Cancel rephrase(const QString &goal, const AITaskFormatter::Context &context, Done done) override
    {
        // The flag is shared by the recorded call and the returned cancel function, so a cancel
        // made after the request was recorded is still seen by answer().
        auto cancelled = std::make_shared<bool>(false);
        calls.append({goal, context, std::move(done), cancelled});
        return [cancelled] { *cancelled = true; };
    }
    // Answers the last request as the real client would: never after a cancel.
    void answer(const Result &result)
    {
        // Taken as a copy, since done may ask again and append to calls, which could move the
        // stored requests. At least one request must have been made, because last() needs a list
        // that is not empty.
        const Call call = calls.last();
        if (!*call.cancelled)
            call.done(result);
    }
    bool enabled = true;
    QList<Call> calls;
};

class SetupTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        lineup = std::make_unique<WorkspaceLineup>(prefs(), standInAccount());
    }
    void TearDown() override
    {
        // The reverse of SetUp: the lineup was built on what the base setup made ready, so it goes
        // first.
        lineup.reset();
        SessionTest::TearDown();
    }

    // The card on the test's services; its AI client is the hand-driven one unless given.
    std::unique_ptr<SessionSetupModel> makeCard(RephraseClient *client = nullptr)
    {
        SessionSetupModel::Services s;
        s.state = state.get();
        s.canvas = canvas.get();
        s.lineup = lineup.get();
        s.blocker = shield;
        s.rephraser = client ? client : &rephraser;
        // This callback and the next read the fixture's fields when they are called, so a test can
        // change either value after the card is made.
        s.meetsAIMinimum = [this] { return meetsAIMinimum; };
        s.reduceMotion = [this] { return reduceMotion; };
        s.brandLogo = [](const QString &name) { return std::optional<QString>("brand:" + name); };
        s.symbolLogo = [](const QString &name) { return std::optional<QString>("symbol:" + name); };
        s.appIconLogo = [](const QString &path) { return std::optional<QString>("icon:" + path); };
        return std::make_unique<SessionSetupModel>(s);
    }

    static CanvasAssignment assignment(const QString &id, const QString &title, const QString &course = {},
                                       std::optional<QDateTime> due = std::nullopt, QStringList videos = {})
    {
        CanvasAssignment a;
        a.id = id;
        a.title = title;
        a.courseName = course;
        a.dueDate = due;
        a.videoIDs = videos;
        return a;
    }

    // The coursework source as it would stand after a link and a load.
    class Canvas : public CanvasAPIManager
    {
    public:
        Canvas() : CanvasAPIManager(standInCanvasServices()) {}
        void link()
        {
            m_linkMethod = LinkMethod::AccessToken;
            emit linkMethodChanged();
        }
        void setAssignments(const QList<CanvasAssignment> &list)
        {
            m_assignments = list;
            emit assignmentsChanged();
        }
        void setLoading(bool on)
        {
            m_isLoading = on;
            emit isLoadingChanged();
        }
        void setSynced() { m_lastSynced = QDateTime::currentDateTime(); }
        // Runs done before it returns, so whatever waits for the refresh carries on inside this
        // call.
        void refresh(std::function<void()> done) override
        {
            ++refreshes;
            if (done)
                done();
        }
        int refreshes = 0;
    };
    // The fixture's canvas takes ownership and drops the source it held; app.coursework and the
    // returned pointer only borrow the new one. Call this before makeCard(), which reads the
    // canvas pointer once.
    Canvas *linkedCanvas()
    {
        auto *c = new Canvas;
        canvas.reset(c);
        app.coursework = c;
        c->link();
        return c;
    }

    std::unique_ptr<WorkspaceLineup> lineup;
    FakeRephraser rephraser;
    std::optional<bool> meetsAIMinimum;
    bool reduceMotion = false;
};
