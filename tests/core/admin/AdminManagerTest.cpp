/*
 * Checks how the manager keeps the admin flag, the overview, the error text and the loading state
 * in step with replies that arrive late or fail. A fake backend queues each request and its
 * callback, and the test releases them oldest first, so it decides what happens between a question
 * and its answer. Activating an account asks for a check alone; a refresh asks for the overview.
 * The order of these calls fixes which reply an answer belongs to.
 */
#include "admin/AdminManager.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// Answers held until the test releases them.
struct Backend
{
    QList<bool> asked; // checkOnly per call
    QList<std::function<void(int, QJsonObject)>> waiting;
    AdminManager::Ask ask()
    {
        // The callback captures this Backend by pointer, so each test declares the backend before
        // the manager and it outlives it.
        return [this](bool checkOnly, std::function<void(int, QJsonObject)> done) {
            asked.append(checkOnly);
            waiting.append(std::move(done));
        };
    }
    // Answers the oldest waiting request, which must exist. It is taken off the queue before it
    // runs, so a callback may ask again.
    void answer(int status, const QJsonObject &body = {}) { waiting.takeFirst()(status, body); }
};
const QJsonObject kOld{{QStringLiteral("users"), 1}};
const QJsonObject kNew{{QStringLiteral("users"), 2}};
} // namespace

TEST(AdminManager, ActivationClearsAndAsksTheCheckOnly)
{
    Backend backend;
    AdminManager admin(backend.ask());
    admin.refresh(false);
    backend.answer(200, kOld);
    ASSERT_EQ(admin.overview(), kOld);

    // Each round starts from what the last one left. After the 200 the flag is true, so the check
    // straight after the next activation shows that it is cleared before any reply arrives.
    for (int status : {200, 403, 500, 0}) {
        admin.activateAccount();
        EXPECT_FALSE(admin.isAdmin());
        EXPECT_TRUE(admin.overview().isEmpty());
        EXPECT_TRUE(backend.asked.last());
        backend.answer(status, kNew);
        EXPECT_EQ(admin.isAdmin(), status == 200) << status;
        EXPECT_TRUE(admin.overview().isEmpty()) << status; // the check's body is dropped
    }
}

TEST(AdminManager, RefreshOutcomesBySilenceAndStatus)
{
    struct Case
    {
        bool silent;
        int status;
        QJsonObject overview;
        QString error;
        bool isAdmin;
    };
    // A 403 takes the admin flag away even on a silent refresh, while 500 and 0 leave it as the
    // earlier check set it. Failures keep the old overview on show.
    const QList<Case> cases{
        {false, 200, kNew, {}, true},
        {true, 200, kNew, {}, true},
        {false, 403, kOld, AdminManager::notAdminText(), false},
        {true, 403, kOld, AdminManager::notAdminText(), false},
        {false, 500, kOld, AdminManager::loadFailedText(), true},
        {true, 500, kOld, AdminManager::loadFailedText(), true}, // kept, not set again
        {false, 0, kOld, AdminManager::loadFailedText(), true},
        {true, 0, kOld, AdminManager::loadFailedText(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.silent ? "silent " : "shown ") << c.status);
        Backend backend;
        AdminManager admin(backend.ask());
        // Brings the manager to a known state: an admin with kOld loaded and a load error on show.
        // The spies come after this, so they count the signals of the refresh under test alone.
        admin.activateAccount();
        backend.answer(200);
        admin.refresh(false);
        backend.answer(200, kOld);
        admin.refresh(false);
        backend.answer(500);
        ASSERT_EQ(admin.errorText(), AdminManager::loadFailedText());
        QSignalSpy loading(&admin, &AdminManager::isLoadingChanged);
        QSignalSpy errors(&admin, &AdminManager::errorChanged);
        admin.refresh(c.silent);
        EXPECT_FALSE(backend.asked.last());
        if (c.silent) {
            EXPECT_EQ(loading.size(), 0);
        } else {
            EXPECT_TRUE(admin.isLoading());
            EXPECT_TRUE(admin.errorText().isEmpty()); // cleared as it starts
        }
        // kNew is sent with the failing statuses too, so an overview that stays kOld proves that
        // their body is ignored.
        backend.answer(c.status, kNew);
        EXPECT_FALSE(admin.isLoading());
        EXPECT_EQ(admin.overview(), c.overview);
        EXPECT_EQ(admin.errorText(), c.error);
        if (c.silent && c.status != 200 && c.status != 403) {
            EXPECT_EQ(errors.size(), 0);
            EXPECT_EQ(loading.size(), 0);
        }
        EXPECT_EQ(admin.isAdmin(), c.isAdmin);
        EXPECT_FALSE(admin.isFetching());
    }
}

TEST(AdminManager, ARefreshWhileOneRunsIsDropped)
{
    Backend backend;
    AdminManager admin(backend.ask());
    QSignalSpy finished(&admin, &AdminManager::refreshFinished);
    admin.refresh(false);
    admin.refresh(false);
    admin.refresh(true);
    EXPECT_EQ(backend.asked.size(), 1);
    EXPECT_EQ(finished.count(), 0); // the dropped calls end nothing
    backend.answer(200, kNew);
    EXPECT_EQ(admin.overview(), kNew);
    EXPECT_EQ(finished.count(), 1);
    admin.refresh(true);
    EXPECT_EQ(backend.asked.size(), 2);
    // A refresh answered after the account changed still ends.
    admin.activateAccount();
    backend.answer(200, kOld);
    EXPECT_EQ(finished.count(), 2);
    EXPECT_FALSE(admin.isFetching());
}

// The previous account's answers land after the next account is activated: neither its check
// nor its overview reaches the new account.
TEST(AdminManager, RepliesForThePreviousAccountAreDropped)
{
    Backend backend;
    AdminManager admin(backend.ask());
    // The queue now fills as A's check, A's overview, B's check. The three answers below are
    // released in that order.
    admin.activateAccount(); // account A's check, answered late
    admin.refresh(true); // account A's overview, answered late
    admin.activateAccount(); // account B
    backend.answer(200); // A's check: an administrator
    backend.answer(200, kOld); // A's overview
    EXPECT_FALSE(admin.isAdmin());
    EXPECT_TRUE(admin.overview().isEmpty());
    EXPECT_FALSE(admin.isLoading());

    backend.answer(403); // B's own check
    EXPECT_FALSE(admin.isAdmin());
    admin.refresh(false); // not held back by A's refresh
    // One waiting request proves the new refresh was really sent, although A's refresh had been
    // started before the switch.
    ASSERT_EQ(backend.waiting.size(), 1);
    backend.answer(200, kNew);
    EXPECT_EQ(admin.overview(), kNew);
}
