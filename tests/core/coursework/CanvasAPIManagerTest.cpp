#include "CourseworkFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Records = Outcome<QList<CanvasAssignment>>;
using LM = CanvasAPIManager::LinkMethod;

class Service : public ServiceFixture
{
protected:
    // Starts a link; the result lands in `linked` once it ends.
    void startTokenLink(const QString &address, const QString &token)
    {
        // Clears the last result, or finish() would return at once with the outcome of an earlier
        // link.
        linked.reset();
        service->link(address, token, [this](bool ok) { linked = ok; });
    }
    // False means that the link failed or that no result came within the wait, so tests of
    // failures also check the error text or the stored state.
    bool finish()
    {
        return spinUntil([this] { return linked.has_value(); }) && *linked;
    }

    // The later one comes first on purpose, so that a list in the right order shows the service
    // has sorted it.
    QList<CanvasAssignment> twoDue()
    {
        return {assignment("api-2", clock.now().addDays(2)), assignment("api-1", clock.now().addDays(1))};
    }

    // A full access-token link that succeeds.
    void linkByToken()
    {
        startTokenLink("school.instructure.com", "tok");
        readers.take("canvas").answer(Records::success(twoDue()));
        ASSERT_TRUE(finish());
    }

    std::optional<bool> linked;
};

TEST_F(Service, TokenLinkStoresWhatItNeeds)
{
    putSecret(CanvasAPIManager::feedItem, "https://old.example/feed.ics");
    // The address is cut down to its host: spaces, scheme and path go, and the letters become
    // lower case. The token is trimmed as well. The reader's argument below shows both as
    // "host|token".
    startTokenLink("  HTTPS://School.Instructure.com/courses/12 ", "  tok  ");
    EXPECT_TRUE(service->isLoading());
    const auto call = readers.take("canvas");
    EXPECT_EQ(call.argument, "school.instructure.com|tok");
    call.answer(Records::success(twoDue()));
    ASSERT_TRUE(finish());
    EXPECT_EQ(secret(CanvasAPIManager::accessTokenItem), "tok");
    // The new token is already stored when the link reports success, but the removal of the old
    // feed item may still be running, so its absence is checked after this wait.
    settleKeyring();
    EXPECT_FALSE(hasSecret(CanvasAPIManager::feedItem));
    EXPECT_EQ(prefs()->stringValue("canvas.host"), "school.instructure.com");
    EXPECT_EQ(prefs()->stringValue("canvas.linkMethod"), "accessToken");
    EXPECT_EQ(service->linkMethod(), LM::AccessToken);
    EXPECT_FALSE(service->isLoading());
    EXPECT_EQ(service->lastSynced(), clock.now());
    ASSERT_EQ(service->assignments().size(), 2);
    EXPECT_EQ(service->assignments()[0].id, "api-1"); // earliest first
}

TEST_F(Service, FeedAndClassroomLinksReplaceTheOthers)
{
    linkByToken();
    linked.reset();
    service->linkCalendarFeed("webcal://school.instructure.com/feeds/calendars/u.ics", [this](bool ok) { linked = ok; });
    const auto feed = readers.take("feed");
    // A webcal link is loaded and stored as https.
    EXPECT_EQ(feed.argument, "https://school.instructure.com/feeds/calendars/u.ics");
    // An empty list is a successful answer: a feed with nothing in it can still be linked.
    feed.answer(Records::success({}));
    ASSERT_TRUE(finish());
    settleKeyring();
    EXPECT_EQ(secret(CanvasAPIManager::feedItem), "https://school.instructure.com/feeds/calendars/u.ics");
    EXPECT_FALSE(hasSecret(CanvasAPIManager::accessTokenItem));
    // The host belongs to the access-token link, so moving to a feed removes it along with the
    // token.
    EXPECT_FALSE(prefs()->contains("canvas.host"));
    EXPECT_EQ(prefs()->stringValue("canvas.linkMethod"), "calendarFeed");

    linked.reset();
    service->linkGoogleClassroom([this](bool ok) { linked = ok; });
    readers.take("signIn").answerSignIn(Outcome<GoogleClassroom::Tokens>::success({"at", QString("rt")}));
    EXPECT_EQ(service->linkMethod(), LM::Classroom); // on show while it loads
    const auto load = readers.take("classroom");
    // The load runs with an access token made from the refresh token "rt", not with the "at" that
    // came from the sign-in.
    EXPECT_EQ(load.argument, "access-rt");
    load.answer(Records::success({}));
    ASSERT_TRUE(finish());
    settleKeyring();
    EXPECT_EQ(secret(CanvasAPIManager::refreshTokenItem), "rt");
    EXPECT_FALSE(hasSecret(CanvasAPIManager::feedItem));
    EXPECT_FALSE(hasSecret(CanvasAPIManager::accessTokenItem));
    EXPECT_EQ(prefs()->stringValue("canvas.linkMethod"), "googleClassroom");
}

TEST_F(Service, InputErrorsLoadNothing)
{
    struct Case
    {
        QString address;
        QString token;
        QString text;
    };
    const QString address = "Enter your school's Canvas address, for example yourschool.instructure.com.";
    // A host needs a dot that is neither its first nor its last character, and it may not carry a
    // port, a user name or a space. A token made of white space counts as empty. These checks come
    // before any reader is called, which the empty call list confirms at the end.
    const QList<Case> cases = {
        {"localhost", "t", address},
        {".school.edu", "t", address},
        {"school.edu.", "t", address},
        {"school.edu:8443", "t", address},
        {"user@school.edu", "t", address},
        {"sch ool.edu", "t", address},
        {"", "", address}, // the host is checked first
        {"school.edu", " \n\t ", "Paste your Canvas access token."},
    };
    for (const Case &c : cases) {
        startTokenLink(c.address, c.token);
        EXPECT_FALSE(finish());
        EXPECT_EQ(service->errorMessageText(), c.text) << c.address.toStdString();
    }
    // The error is there as soon as the call returns, so no wait is needed.
    service->linkCalendarFeed("ftp://x.test/feed", [this](bool ok) { linked = ok; });
    EXPECT_EQ(service->errorMessageText(), "Paste the calendar feed link from Canvas (Calendar → Calendar Feed).");
    EXPECT_TRUE(readers.calls.isEmpty());
    EXPECT_FALSE(service->isLoading());
}

TEST_F(Service, FailedLinksStoreNothingAndKeepTheOldLink)
{
    linkByToken();
    const auto before = service->assignments();
    startTokenLink("other.instructure.com", "bad");
    readers.take("canvas").answer(Records::failure(CanvasError::ofStatus(401)));
    EXPECT_FALSE(finish());
    // The new token and host are written after a successful load, so a rejected token leaves the
    // earlier link complete: its secret, its host and its list.
    EXPECT_EQ(secret(CanvasAPIManager::accessTokenItem), "tok");
    EXPECT_EQ(prefs()->stringValue("canvas.host"), "school.instructure.com");
    EXPECT_EQ(service->errorMessageText(), "Canvas rejected the access token. Create a new one in Canvas → Account → Settings.");
    EXPECT_EQ(service->assignments(), before);

    // Classroom: a 401 from Classroom puts the method back.
    linked.reset();
    service->linkGoogleClassroom([this](bool ok) { linked = ok; });
    readers.take("signIn").answerSignIn(Outcome<GoogleClassroom::Tokens>::success({"at", QString("rt")}));
    readers.take("classroom").answer(Records::failure(ClassroomFailure::ofStatus(401)));
    EXPECT_FALSE(finish());
    // The method switched to Classroom as soon as the sign-in succeeded, so a failed load has to
    // restore the earlier one. The refresh token isn't stored before the load succeeds, so none is
    // left behind.
    EXPECT_EQ(service->linkMethod(), LM::AccessToken);
    EXPECT_EQ(service->errorMessageText(),
              "Google Classroom didn't allow that. Unlink and link it again, or ask your school if apps can read Classroom.");
    EXPECT_FALSE(hasSecret(CanvasAPIManager::refreshTokenItem));
    EXPECT_FALSE(service->isLoading());
}

TEST_F(Service, ClassroomSignInFailures)
{
    using K = ClassroomFailure::Kind;
    struct Case
    {
        Outcome<GoogleClassroom::Tokens> answer;
        QString text;
    };
    // Cancelling is the user's own choice and shows no text. A sign-in that brings an access token
    // but no refresh token counts as unfinished, since later loads depend on the refresh token.
    const QList<Case> cases = {
        {Outcome<GoogleClassroom::Tokens>::failure(ClassroomFailure{K::Cancelled}), ""},
        {Outcome<GoogleClassroom::Tokens>::success({"at", std::nullopt}), "Google sign-in didn't finish. Try again."},
        {Outcome<GoogleClassroom::Tokens>::failure(ClassroomFailure{K::NotSetUp}),
         "Google Classroom isn't set up in this version of Sarvel yet."},
        {Outcome<GoogleClassroom::Tokens>::failure(TransportError::TimedOut),
         "Google Classroom took too long to answer. Try again in a moment."},
    };
    for (const Case &c : cases) {
        linked.reset();
        service->linkGoogleClassroom([this](bool ok) { linked = ok; });
        EXPECT_TRUE(service->isLoading());
        readers.take("signIn").answerSignIn(c.answer);
        EXPECT_FALSE(finish());
        EXPECT_EQ(service->errorMessageText(), c.text);
        EXPECT_FALSE(service->isLoading());
        EXPECT_EQ(service->linkMethod(), std::nullopt);
    }
    // The failed sign-ins above didn't cancel anything themselves, so this call makes the count
    // exactly 1.
    service->cancelClassroomSignIn();
    EXPECT_EQ(readers.cancels, 1);
}

TEST_F(Service, RefreshNeedsItsStoredDetails)
{
    QSignalSpy loading(service.get(), &CanvasAPIManager::isLoadingChanged);
    // Waits for the refresh to call back, which it also does when there is nothing to load or the
    // details are missing.
    auto refresh = [this] { await<bool>([this](auto done) { service->refresh([done] { done(true); }); }); };

    refresh(); // nothing linked: nothing changes
    EXPECT_EQ(service->errorMessage(), std::nullopt);

    // The method is written straight into the preferences with no secret beside it. The service
    // reads it on activation, so activateAccount() has to follow.
    prefs()->setValue("canvas.linkMethod", "calendarFeed");
    service->activateAccount();
    refresh();
    EXPECT_EQ(service->errorMessageText(), "Canvas sign-in details are missing. Unlink and link it again.");

    prefs()->setValue("canvas.linkMethod", "googleClassroom");
    service->activateAccount();
    refresh();
    EXPECT_EQ(service->errorMessageText(), "Google Classroom sign-in details are missing. Unlink and link it again.");

    // A keyring that cannot be opened is not a missing item.
    putSecret(CanvasAPIManager::refreshTokenItem, "rt");
    // The item exists this time, so the text has to name the locked keyring. Reporting missing
    // details would send the user off to link again for nothing.
    secrets.unavailable = true;
    refresh();
    EXPECT_EQ(service->errorMessageText(), "Sarvel couldn't open your keyring. Unlock it and try again.");
    // The stored details are read before loading begins, so none of the refreshes above turned the
    // loading state on, not even briefly.
    EXPECT_EQ(loading.count(), 0);

    secrets.unavailable = false;
    // An empty callback is allowed. The keyring is read first, so the reader call shows up later
    // and has to be waited for. Its success also clears the earlier keyring error.
    service->refresh(std::function<void()>());
    ASSERT_TRUE(spinUntil([this] { return readers.waiting("classroom"); }));
    readers.take("classroom").answer(Records::success({assignment("gc:1:2")}));
    EXPECT_EQ(service->assignments().size(), 1);
    EXPECT_EQ(service->errorMessage(), std::nullopt);
}

TEST_F(Service, KeyringThatRefusesTheWriteFailsTheLink)
{
    linkByToken();
    // Writes are refused from here on, after the first link has stored its token. Canvas accepts
    // the new token, but the link still fails as a whole, so the host and the list must not move
    // on without the secret.
    secrets.refuseWrites = true;
    startTokenLink("new.instructure.com", "tok2");
    readers.take("canvas").answer(Records::success({assignment("api-9")}));
    EXPECT_FALSE(finish());
    EXPECT_EQ(service->errorMessageText(), "Sarvel couldn't open your keyring. Unlock it and try again.");
    EXPECT_EQ(secret(CanvasAPIManager::accessTokenItem), "tok");
    EXPECT_EQ(prefs()->stringValue("canvas.host"), "school.instructure.com");
    EXPECT_EQ(service->assignments().size(), 2); // the old list stays
    EXPECT_FALSE(service->isLoading());
}

TEST_F(Service, UpcomingKeepsADayOfThePast)
{
    const QDateTime noon = QDateTime(QDate(2026, 3, 10), QTime(12, 0));
    // Exactly 86400 seconds in the past is still kept and one second more is dropped. The two
    // pairs "same" and "undated" are there to show that equal entries keep their input order, with
    // undated ones last.
    const QList<CanvasAssignment> input = {
        assignment("undated-1"),
        assignment("late", noon.addSecs(-86401)),
        assignment("edge", noon.addSecs(-86400)),
        assignment("same-a", noon.addDays(1)),
        assignment("undated-2"),
        assignment("same-b", noon.addDays(1)),
        assignment("soon", noon.addSecs(60)),
    };
    QStringList order;
    for (const auto &a : CanvasAPIManager::upcoming(input, noon))
        order << a.id;
    EXPECT_EQ(order, (QStringList{"edge", "soon", "same-a", "same-b", "undated-1", "undated-2"}));
}

TEST_F(Service, CheckOffsUndoAndRestore)
{
    linkByToken();
    // The list is sorted, so `a` is api-1 and `b` is api-2.
    const auto a = service->assignments()[0];
    const auto b = service->assignments()[1];
    service->checkOff(a);
    service->checkOff(b);
    EXPECT_TRUE(service->assignments().isEmpty());
    EXPECT_EQ(service->checkedOffCount(), 2);
    service->undoCheckOff();
    EXPECT_EQ(service->assignments(), QList<CanvasAssignment>{b});
    service->undoCheckOff(); // only the last can be undone
    EXPECT_EQ(service->assignments(), QList<CanvasAssignment>{b});
    // Undoing took `b` out of the stored list as well, and the second undo left `a` in it.
    EXPECT_EQ(prefs()->stringListValue("canvas.checkedOff"), QStringList{a.id});
    service->restoreCheckedOff();
    EXPECT_EQ(service->assignments().size(), 2);
    EXPECT_TRUE(prefs()->stringListValue("canvas.checkedOff").isEmpty());

    // Check-offs outlive an unlink and a new link to the same source.
    service->checkOff(a);
    service->unlink();
    EXPECT_TRUE(service->assignments().isEmpty());
    // Unlinking ends the chance to undo, though the check-off itself stays stored.
    EXPECT_EQ(service->lastCheckedOff(), std::nullopt);
    linkByToken();
    // The new link fetches both assignments again under the same ids, and the stored check-off
    // hides `a` at once.
    EXPECT_EQ(service->assignments(), QList<CanvasAssignment>{b});
}

TEST_F(Service, AtMostFiveHundredCheckOffsAreStored)
{
    QSet<QString> ids;
    // One id more than the limit. The numbers are padded to three digits, so the text order is
    // also the number order, from id-000 to id-500.
    for (int i = 0; i < 501; ++i)
        ids.insert(QString("id-%1").arg(i, 3, 10, QLatin1Char('0')));
    QList<CanvasAssignment> fetched;
    for (const QString &id : ids)
        fetched.append(assignment(id));
    // All still fetched: the first in ascending order goes.
    QStringList stored = CanvasAPIManager::storedCheckOffs(ids, fetched);
    EXPECT_EQ(stored.size(), 500);
    EXPECT_EQ(stored.first(), "id-001");
    // One no longer fetched: that one goes, however it sorts.
    fetched.removeIf([](const CanvasAssignment &a) { return a.id == "id-400"; });
    // Dropping id-400 already brings the list down to 500, so id-000 stays although it sorts
    // first. Check-offs of assignments that can still appear are worth more than those of
    // assignments that are gone.
    stored = CanvasAPIManager::storedCheckOffs(ids, fetched);
    EXPECT_EQ(stored.size(), 500);
    EXPECT_TRUE(stored.contains("id-000"));
    EXPECT_FALSE(stored.contains("id-400"));
    EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end()));
}

TEST_F(Service, StaleLoadsAreDropped)
{
    linkByToken();
    // A refresh still running when the source is unlinked lands nowhere.
    service->refresh(std::function<void()>());
    // The refresh reads the keyring before it calls the reader, so the call isn't there yet when
    // refresh() returns.
    ASSERT_TRUE(spinUntil([this] { return readers.waiting("canvas"); }));
    auto late = readers.take("canvas");
    service->unlink();
    // The record is due now, which the filter for upcoming work keeps. An empty list therefore
    // means that the answer was dropped, not filtered out.
    late.answer(Records::success({assignment("api-late", clock.now())}));
    EXPECT_TRUE(service->assignments().isEmpty());
    EXPECT_FALSE(service->isLoading());
    EXPECT_EQ(service->lastSynced(), std::nullopt);

    // A stale answer does not end the loading of a current one.
    linkByToken();
    service->refresh(std::function<void()>());
    ASSERT_TRUE(spinUntil([this] { return readers.waiting("canvas"); }));
    auto old = readers.take("canvas");
    // Activating again makes the first load stale even though the account is the same. The first
    // call was already taken from the readers, so the wait below can only find the second.
    service->activateAccount();
    service->refresh(std::function<void()>());
    ASSERT_TRUE(spinUntil([this] { return readers.waiting("canvas"); }));
    auto current = readers.take("canvas");
    // The stale load fails first. It must neither show its error nor end the loading state, which
    // now belongs to the second load.
    old.answer(Records::failure(CanvasError::ofStatus(500)));
    EXPECT_TRUE(service->isLoading());
    EXPECT_EQ(service->errorMessage(), std::nullopt);
    current.answer(Records::success({assignment("api-new", clock.now())}));
    EXPECT_FALSE(service->isLoading());
    EXPECT_EQ(service->assignments().size(), 1);
}

// A Classroom sign-in whose browser page is never finished must not keep the next account
// loading; its answer, if it ever comes, is dropped.
TEST_F(Service, ActivationEndsTheLoadingOfAnAbandonedSignIn)
{
    standInAccount()->setUserID(QString("alice"));
    service->activateAccount();
    // This local variable hides the fixture's `linked`, so finish() can't be used in this test.
    std::optional<bool> linked;
    service->linkGoogleClassroom([&](bool ok) { linked = ok; });
    ASSERT_TRUE(readers.waiting("signIn"));
    EXPECT_TRUE(service->isLoading());
    standInAccount()->setUserID(QString("bob"));
    service->activateAccount();
    EXPECT_FALSE(service->isLoading());

    readers.take("signIn").answerSignIn(Outcome<GoogleClassroom::Tokens>::success({"access", QString("refresh")}));
    // The late answer still ends the link's callback, with false, so a caller isn't left waiting.
    // Its tokens are not stored.
    EXPECT_EQ(linked, false);
    EXPECT_FALSE(service->isLoading());
    EXPECT_EQ(service->linkMethod(), std::nullopt);
    settleKeyring();
    EXPECT_TRUE(secrets.items.isEmpty());
}

TEST_F(Service, AccountSwitchDuringALinkStoresNothing)
{
    standInAccount()->setUserID(QString("alice"));
    service->activateAccount();
    startTokenLink("school.instructure.com", "alice-token");
    auto call = readers.take("canvas");
    standInAccount()->setUserID(QString("bob"));
    service->activateAccount();
    // Alice's load succeeds after Bob has become the active account. Storing it would put her
    // token and list under his name, so the link ends as failed.
    call.answer(Records::success(twoDue()));
    EXPECT_FALSE(finish());
    settleKeyring();
    EXPECT_TRUE(secrets.items.isEmpty());
    // Preference keys carry the user id as a suffix, so both names are checked: the link is
    // recorded for neither account.
    EXPECT_FALSE(prefs()->contains("canvas.linkMethod-bob"));
    EXPECT_FALSE(prefs()->contains("canvas.linkMethod-alice"));
    EXPECT_TRUE(service->assignments().isEmpty());
}

TEST_F(Service, UnlinkRevokesAndForgets)
{
    linkByToken();
    // The current link is by access token, yet unlinking also revokes and removes a refresh token
    // it finds in the keyring.
    putSecret(CanvasAPIManager::refreshTokenItem, "old-rt");
    service->checkOff(service->assignments()[0]);
    service->unlink();
    settleKeyring();
    EXPECT_EQ(readers.revoked, QStringList{"old-rt"});
    EXPECT_TRUE(secrets.items.isEmpty());
    EXPECT_FALSE(prefs()->contains("canvas.host"));
    EXPECT_FALSE(prefs()->contains("canvas.linkMethod"));
    EXPECT_EQ(service->linkMethod(), std::nullopt);
    // The check-off is the one thing kept, so that a new link to the same source still hides it.
    EXPECT_EQ(prefs()->stringListValue("canvas.checkedOff").size(), 1);
}

TEST_F(Service, ActivationAdoptsOlderItemsAndLoadsNothing)
{
    // These two items carry no account in their names. The access token is taken over by the
    // account that is activated, while the Classroom token stays where it is.
    secrets.items.insert(qMakePair(CanvasAPIManager::keychainService, QStringLiteral("canvas.accessToken")), "legacy");
    secrets.items.insert(qMakePair(CanvasAPIManager::keychainService, QStringLiteral("classroom.refreshToken")), "not adopted");
    prefs()->setValue("canvas.linkMethod", "accessToken");
    prefs()->setValue("canvas.host", "school.instructure.com");
    prefs()->setValue("canvas.checkedOff", QStringList{"api-1"}); // not adopted
    standInAccount()->setUserID(QString("u-1"));
    service->activateAccount();
    EXPECT_EQ(service->linkMethod(), LM::AccessToken);
    // Activation restores the link's method from the preferences but starts no load of its own.
    EXPECT_TRUE(readers.calls.isEmpty());
    // A refresh waits for the adoption, so it finds the adopted token.
    service->refresh(std::function<void()>());
    ASSERT_TRUE(spinUntil([this] { return readers.waiting("canvas"); }));
    EXPECT_EQ(readers.take("canvas").argument, "school.instructure.com|legacy");
    EXPECT_EQ(secret(CanvasAPIManager::accessTokenItem), "legacy");
    // The token is moved, not copied, so another account can't take it over later.
    EXPECT_FALSE(secrets.items.contains(qMakePair(CanvasAPIManager::keychainService, QStringLiteral("canvas.accessToken"))));
    EXPECT_TRUE(secrets.items.contains(qMakePair(CanvasAPIManager::keychainService, QStringLiteral("classroom.refreshToken"))));
    EXPECT_EQ(prefs()->stringValue("canvas.host-u-1"), "school.instructure.com");
    EXPECT_TRUE(service->checkedOffIDs().isEmpty());

    // A method name the service doesn't know reads as not linked. The stored value is looked at on
    // activation, hence the second call.
    prefs()->setValue("canvas.linkMethod-u-1", "somethingElse");
    service->activateAccount();
    EXPECT_EQ(service->linkMethod(), std::nullopt);
}

} // namespace
