/*
 * Drives the notes column model on top of real session state, with a clock that the tests move by
 * hand. Edits go in through the column, and their effects are read back from its rows, from the
 * state's note list and from the saved JSON file, so a change must agree in all three. The open
 * note is held apart from the rows, which is why many checks compare row titles with the open
 * identifier. The last test stands alone: it checks the choice of status line for the Apple Notes
 * section from plain values.
 */
#include "../session/SessionFixture.h"

#include "notes/AppleNotesListModel.h"
#include "notes/NotesColumnModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

class NotesColumnTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        standInAccount()->setUserID(QString("acct-1"));
        // The account is activated before the column is built, so the column starts on a state
        // that already belongs to acct-1.
        state->activateAccount("acct-1");
        column = std::make_unique<NotesColumnModel>(state.get(), &clock);
        // Fatal mode ends the run as soon as the column's signals and rows disagree, so each test
        // also checks the model's row bookkeeping.
        tester = std::make_unique<QAbstractItemModelTester>(column.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        // Teardown runs in reverse: the tester watches the column, and the column was given plain
        // pointers to the state and the clock, so each goes before what it points at.
        tester.reset();
        column.reset();
        SessionTest::TearDown();
    }
    QStringList rowTitles() const
    {
        QStringList out;
        for (int i = 0; i < column->rowCount(); ++i)
            out << column->index(i).data(NotesColumnModel::TitleRole).toString();
        return out;
    }
    // Adds a note with the given texts and closes it, as typing and Done would.
    QString write(const QString &title, const QString &body)
    {
        column->newNote();
        // The identifier has to be read before close(), which leaves no note open. For blank texts
        // the returned identifier names a note that close() has already deleted.
        const QString id = column->openNoteId();
        column->edit(id, title, body);
        column->close(id, title, body);
        return id;
    }
    std::unique_ptr<NotesColumnModel> column;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(NotesColumnTest, TheOpenNoteLeavesTheListButStaysCounted)
{
    EXPECT_FALSE(column->hasNotes());
    EXPECT_EQ(column->noteCount(), 0);

    column->newNote();
    EXPECT_EQ(column->noteCount(), 1);
    EXPECT_TRUE(column->hasNotes());
    // The new note is counted but has no row, so an empty list does not mean that there are no
    // notes.
    EXPECT_EQ(column->rowCount(), 0);
    EXPECT_FALSE(column->openNoteId().isEmpty());
    EXPECT_TRUE(column->openFocusesTitle());
    // The file already holds the empty note.
    EXPECT_EQ(readJson(file("notes")).array().size(), 1);
}

TEST_F(NotesColumnTest, DoneDeletesOnlyANoteBlankInBothFields)
{
    struct Case
    {
        QString title, body;
        bool kept;
    };
    const QList<Case> cases = {
        {"", "", false}, {"   ", "\n", false}, {"\t", "\u2029 \u00A0", false}, {"", "x", true}, {"  a ", "", true},
    };
    for (const Case &c : cases) {
        // Kept notes pile up from case to case, so each case is measured against the size just
        // before it: the fourth goes from 0 to 1, the fifth from 1 to 2.
        const qsizetype before = state->noteList().size();
        write(c.title, c.body);
        EXPECT_EQ(state->noteList().size(), before + (c.kept ? 1 : 0)) << c.title.toStdString() << "|" << c.body.toStdString();
        EXPECT_TRUE(column->openNoteId().isEmpty());
    }
    // Kept notes keep their spaces; an empty title reads "Untitled" with its preview.
    EXPECT_EQ(rowTitles(), (QStringList{"  a ", "Untitled"}));
    // Row 1 is the earlier kept note: the one written later stands first, even though the clock
    // has not moved between them.
    EXPECT_EQ(column->index(1).data(NotesColumnModel::BodyRole).toString(), "x");
    EXPECT_TRUE(column->index(1).data(NotesColumnModel::HasPreviewRole).toBool());
    EXPECT_FALSE(column->index(0).data(NotesColumnModel::HasPreviewRole).toBool());
}

TEST_F(NotesColumnTest, ASpacesOnlyTitleIsShownAsIs)
{
    // The body keeps this note from being deleted on close. Only a truly empty title is replaced
    // by "Untitled".
    write("   ", "body");
    EXPECT_EQ(rowTitles(), QStringList{"   "});
}

TEST_F(NotesColumnTest, TypingSavesEveryChangeWithoutResettingTheEditor)
{
    const QString older = write("older", "");
    const QString id = write("note", "");
    clock.advanceSeconds(60);
    column->open(older);
    // The spy is attached after open(), so it counts only what the edits and the later switch
    // emit.
    QSignalSpy reopened(column.get(), &NotesColumnModel::openNoteChanged);
    EXPECT_EQ(column->openTitle(), "older");
    EXPECT_FALSE(column->openFocusesTitle());

    clock.advanceSeconds(5);
    column->edit(older, "olderX", "");
    EXPECT_EQ(readJson(file("notes")).array().at(0).toObject().value("title").toString(), "olderX");
    column->edit(older, "older", "");
    // Two saves: old content, newer time, first place; the editor was not rebuilt.
    EXPECT_EQ(state->noteList().first().title, "older");
    // Putting the old title back still counts as an edit: the time is 65 seconds after the note
    // was written.
    EXPECT_EQ(state->noteList().first().updatedAt, clock.now());
    EXPECT_EQ(reopened.count(), 0);
    EXPECT_EQ(rowTitles(), QStringList{"note"});

    // Opening another note returns the open one to the list unchanged.
    column->open(id);
    // Switching notes emits one change, not one for closing and another for opening.
    EXPECT_EQ(reopened.count(), 1);
    EXPECT_EQ(rowTitles(), QStringList{"older"});
}

TEST_F(NotesColumnTest, PressingAnotherRowKeepsABlankNewNote)
{
    const QString kept = write("kept", "");
    column->newNote();
    // Unlike close(), open() does not delete the blank note it replaces, so both notes remain.
    column->open(kept);
    EXPECT_EQ(state->noteList().size(), 2);
    EXPECT_EQ(rowTitles(), QStringList{"Untitled"});
    EXPECT_FALSE(column->index(0).data(NotesColumnModel::HasPreviewRole).toBool());
}

TEST_F(NotesColumnTest, DeleteRemovesTheOpenNoteWhateverItHolds)
{
    column->newNote();
    const QString id = column->openNoteId();
    // With these texts close() would keep the note; remove() does not look at them.
    column->edit(id, "full", "of text");
    column->remove(id);
    EXPECT_EQ(column->noteCount(), 0);
    EXPECT_TRUE(column->openNoteId().isEmpty());
}

TEST_F(NotesColumnTest, ASelectionNamingNoNoteOpensNothingAndHidesNoRow)
{
    write("a", "");
    // The selection is set on the state directly, since it must be a well-formed identifier that
    // matches no note.
    state->setSelectedNoteIdText(QUuid::createUuid().toString());
    EXPECT_TRUE(column->openNoteId().isEmpty());
    EXPECT_EQ(rowTitles(), QStringList{"a"});
}

TEST_F(NotesColumnTest, EditedLineIsRelativeToNow)
{
    write("a", "");
    // This is 259,200 seconds, three full days, hence the "3" looked for below; the rest of the
    // wording is left open.
    clock.advanceSeconds(3 * 24 * 3600);
    const QString edited = column->index(0).data(NotesColumnModel::EditedRole).toString();
    EXPECT_TRUE(edited.startsWith("Edited ")) << edited.toStdString();
    EXPECT_TRUE(edited.contains("3")) << edited.toStdString();
}

TEST(AppleNotesSectionStatus, OneLineByPrecedence)
{
    using S = AppleNotesListModel::Status;
    struct Case
    {
        bool available, connected;
        std::optional<QString> error;
        bool empty, loading;
        S expected;
    };
    // The order of precedence is unavailable, not connected, error, then empty. In the second row
    // "boom" is passed but the connect explanation wins, and only a shown error sets the error
    // flag.
    const QList<Case> cases = {
        // Where Gnote cannot be read, that is all the section says.
        {false, false, std::nullopt, true, false, {"Gnote isn't installed, so its notes can't be read on this computer.", false}},
        {true, false, QString("boom"), true, false, {AppleNotesListModel::connectExplanation, false}},
        {true, true, QString("boom"), true, false, {"boom", true}},
        {true, true, std::nullopt, true, false, {"No notes in Gnote.", false}},
        {true, true, std::nullopt, true, true, {}}, // the empty line waits for the read to end
        {true, true, std::nullopt, false, false, {}},
    };
    for (const Case &c : cases) {
        const S got = AppleNotesListModel::status(c.available, c.connected, c.error, c.empty, c.loading);
        EXPECT_EQ(got.text, c.expected.text);
        EXPECT_EQ(got.isError, c.expected.isError);
    }
}
