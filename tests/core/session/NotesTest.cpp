#include "SessionFixture.h"

class NotesTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        standInAccount()->setUserID(QString("acct-1"));
        state->activateAccount("acct-1");
    }
    QStringList titles() const
    {
        QStringList t;
        for (const auto &n : state->noteList())
            t.append(n.title);
        return t;
    }
};

TEST_F(NotesTest, AddPutsANewSelectedNoteFirst)
{
    state->addNote();
    state->addNote();
    ASSERT_EQ(state->noteList().size(), 2);
    EXPECT_NE(state->noteList()[0].id, state->noteList()[1].id);
    EXPECT_EQ(state->selectedNoteId(), state->noteList()[0].id);
    EXPECT_EQ(readJson(file("notes")).array().size(), 2);
}

TEST_F(NotesTest, UpdateMovesAChangedNoteToTheFrontAndIgnoresTheSameText)
{
    for (int i = 0; i < 3; ++i)
        state->addNote();
    const auto ids = state->noteList();
    state->updateNote(ids[0].id, "c", "");
    state->updateNote(ids[1].id, "b", "");
    state->updateNote(ids[2].id, "a", "");
    EXPECT_EQ(titles(), (QStringList{"a", "b", "c"}));

    clock.advanceSeconds(60);
    QFile::remove(file("notes"));
    state->updateNote(ids[1].id, "b", "");
    EXPECT_EQ(titles(), (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(QFile::exists(file("notes"))) << "unchanged text writes nothing";

    state->updateNote(ids[0].id, "c", "body");
    EXPECT_EQ(titles(), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(state->noteList()[0].updatedAt, clock.now());

    state->updateNote(QUuid::createUuid(), "x", "y");
    EXPECT_EQ(titles(), (QStringList{"c", "a", "b"}));
}

TEST_F(NotesTest, DeleteClearsOnlyItsOwnSelectionAndAlwaysSaves)
{
    state->addNote();
    state->addNote();
    const QUuid selected = *state->selectedNoteId();
    const QUuid other = state->noteList()[1].id;
    state->deleteNote(other);
    EXPECT_EQ(state->selectedNoteId(), selected);
    state->deleteNote(selected);
    EXPECT_FALSE(state->selectedNoteId());
    QFile::remove(file("notes"));
    state->deleteNote(QUuid::createUuid());
    EXPECT_TRUE(QFile::exists(file("notes")));
}
