#include "SessionFixture.h"

#include "foundation/Preferences.h"
#include "foundation/ReferenceDate.h"

class AccountFilesTest : public SessionTest
{
protected:
    void activate(const QString &id)
    {
        standInAccount()->setUserID(id);
        state->activateAccount(id);
    }
};

TEST_F(AccountFilesTest, FilesHaveTheirExactShapes)
{
    activate("acct-1");
    state->addMilestone("Outline");
    state->addNote();
    state->updateNote(state->noteList()[0].id, "T", "B");
    state->saveStats();

    const QJsonArray steps = readJson(file("milestones")).array();
    ASSERT_EQ(steps.size(), 1);
    const QJsonObject step = steps[0].toObject();
    EXPECT_EQ(step.keys(), (QStringList{"id", "isDone", "text"}));
    EXPECT_EQ(step.value("id").toString(), state->milestoneList()[0].id.toString(QUuid::WithoutBraces).toUpper());

    const QJsonObject note = readJson(file("notes")).array()[0].toObject();
    EXPECT_EQ(note.keys(), (QStringList{"body", "id", "title", "updatedAt"}));
    EXPECT_TRUE(note.value("updatedAt").isDouble());
    EXPECT_DOUBLE_EQ(note.value("updatedAt").toDouble(), ReferenceDate::toSeconds(clock.now()));

    const QJsonObject stats = readJson(file("stats")).object();
    EXPECT_EQ(stats.keys(), (QStringList{"appUsageCounts", "distractionsByDay", "focusSecondsByDay", "sessionsByDay"}));
    for (const QString &k : stats.keys())
        EXPECT_TRUE(stats.value(k).toObject().isEmpty());

    // Compact: one line.
    QFile f(file("stats"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains('\n'));
}

TEST_F(AccountFilesTest, ABadElementEmptiesTheListAndKeepsTheFileForTheUser)
{
    const QByteArray bad =
        R"([{"id":"8C7A2B1E-1111-4222-8333-444455556666","text":"ok","isDone":false},{"id":"8C7A2B1E-1111-4222-8333-444455556667","text":"no flag"}])";
    struct Case
    {
        QString kind;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"milestones", bad},
        {"milestones", R"([{"id":"not-a-uuid","text":"x","isDone":true}])"},
        {"notes", R"([{"id":"8C7A2B1E-1111-4222-8333-444455556666","title":"x","body":"y","updatedAt":"yesterday"}])"},
        {"stats", R"({"focusSecondsByDay":{},"sessionsByDay":{},"distractionsByDay":{}})"},
        {"stats", R"({"focusSecondsByDay":{"2026-03-04":1.5},"sessionsByDay":{},"appUsageCounts":{},"distractionsByDay":{}})"},
        {"notes", "{ this is not json"},
        // Dates no calendar holds: once read, they used to be written back as garbage.
        {"notes", R"([{"id":"8C7A2B1E-1111-4222-8333-444455556666","title":"x","body":"y","updatedAt":1e16}])"},
        {"notes", R"([{"id":"8C7A2B1E-1111-4222-8333-444455556666","title":"x","body":"y","updatedAt":-1e300}])"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const QString account = QString("acct-%1").arg(++n);
        writeFile(file(c.kind, account), c.bytes);
        activate(account);
        EXPECT_TRUE(state->milestoneList().isEmpty());
        EXPECT_TRUE(state->noteList().isEmpty());
        EXPECT_EQ(state->stats(), FocusStats());
        // Set aside whole, so the next save of its kind cannot destroy it.
        QFile aside(file(c.kind, account) + ".unreadable");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), c.bytes);
        EXPECT_FALSE(QFile::exists(file(c.kind, account)));
    }
}

TEST_F(AccountFilesTest, StatsWithoutTheOptionalFieldsLoadAndStayWithout)
{
    writeFile(file("stats"),
              R"({"focusSecondsByDay":{"2026-03-04":60},"sessionsByDay":{},"appUsageCounts":{},"distractionsByDay":{},"pauseReasons":null,"extra":1})");
    activate("acct-1");
    EXPECT_EQ(state->totalFocusSecondsToday(), 60);
    EXPECT_FALSE(state->stats().pauseReasons);
    state->saveStats();
    const QJsonObject stored = readJson(file("stats")).object();
    EXPECT_FALSE(stored.contains("pauseReasons"));
    EXPECT_FALSE(stored.contains("otherPauseNotes"));
}

TEST_F(AccountFilesTest, ActivationLoadsEachAccountOnceAndSwitchesWholly)
{
    activate("acct-1");
    state->addNote();
    state->addMilestone("one");
    state->recordDistractions(1);
    activate("acct-2");
    EXPECT_TRUE(state->noteList().isEmpty());
    EXPECT_TRUE(state->milestoneList().isEmpty());
    EXPECT_EQ(state->distractionAttemptsThisWeek(), 0);
    EXPECT_FALSE(state->selectedNoteId());

    activate("acct-1");
    EXPECT_EQ(state->noteList().size(), 1);
    EXPECT_EQ(state->milestoneList().size(), 1);
    // Activating the account already held reloads nothing, even after the files changed.
    QFile::remove(file("notes"));
    state->activateAccount("acct-1");
    EXPECT_EQ(state->noteList().size(), 1);
}

TEST_F(AccountFilesTest, NothingIsWrittenWithoutAnAccount)
{
    state->addNote();
    state->addMilestone("x");
    state->saveStats();
    activate("acct-1");
    state->deactivateAccount();
    state->addNote();
    state->saveStats();
    EXPECT_TRUE(QDir(dataFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(state->noteList().size() == 1);
}

TEST_F(AccountFilesTest, DeactivationResetsARunningTimerAndEmptiesTheData)
{
    activate("acct-1");
    state->addNote();
    state->setDisplayName("Ada");
    startRunning();
    state->deactivateAccount();
    EXPECT_FALSE(state->isTimerActive());
    EXPECT_TRUE(state->noteList().isEmpty());
    EXPECT_EQ(state->displayName(), "Ada");
    EXPECT_FALSE(state->accountUserID());
}

TEST_F(AccountFilesTest, DisplayNameIsStoredUnderTheFilteredAccountKey)
{
    const QString raw = "user.42@x";
    activate(raw);
    state->setDisplayName("Ada");
    // The erase and export of the account use the filtered key: deleting leaves nothing behind.
    EXPECT_EQ(prefs()->value("profile.displayName-user42x"), QVariant("Ada"));
    AccountScope::eraseLocalData(prefs(), *standInAccount(), raw);
    EXPECT_TRUE(prefs()->keys().filter("profile.displayName").isEmpty());
}

TEST_F(AccountFilesTest, DisplayNameComesFromStoreOrDefaultAndIsOnlyStoredOnChange)
{
    auth->signIn("ada.lovelace@example.org", std::nullopt);
    activate("acct-1");
    EXPECT_EQ(state->displayName(), "Ada");
    EXPECT_EQ(prefs()->value("profile.displayName-acct-1"), QVariant("Ada"));
    prefs()->remove("profile.displayName-acct-1");
    state->setDisplayName("Ada");
    EXPECT_FALSE(prefs()->contains("profile.displayName-acct-1"));

    prefs()->setValue("profile.displayName-acct-2", QString("Grace"));
    activate("acct-2");
    EXPECT_EQ(state->displayName(), "Grace");

    // The state reads the account service it was given: a state with a signed-out one.
    SignedInAuth signedOut;
    MeboAppStateManager::Services withoutUser = services();
    withoutUser.auth = &signedOut;
    state = std::make_unique<MeboAppStateManager>(withoutUser);
    activate("acct-3");
    EXPECT_EQ(state->displayName(), "");
    state.reset();
}

TEST(DefaultDisplayName, FromProviderNameOrAddress)
{
    struct Case
    {
        QString email;
        std::optional<QString> name;
        QString result;
    };
    const Case cases[] = {
        {"x@y.z", QString("Mary Ann Evans"), "Mary"},
        {"x@y.z", QString("a").repeated(45), QString("a").repeated(40)},
        {"john.smith@example.org", std::nullopt, "John"},
        {"JOHN_smith@example.org", QString("   "), "John"},
        {"12345@example.org", std::nullopt, ""},
        {"r2d2@example.org", std::nullopt, "Rd"},
        {"", std::nullopt, ""},
        {"@@", std::nullopt, ""},
        {QStringLiteral("élodie+news@example.org"), std::nullopt, QStringLiteral("Élodie")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MeboAppStateManager::defaultDisplayName(c.email, c.name), c.result) << c.email.toStdString();
}
