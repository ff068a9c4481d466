/*
 * Drives the save dialog's model without a window, against real files under the fixture's root,
 * which serves as the home folder. begin() takes a suggested name and lists the start folder,
 * navigation lists another, and save() either emits chosen with a full path or leaves a message
 * with its tone. The suffix is set before begin(), as it decides which files are listed. The model
 * works through the fixture's inline worker, so the tests read its state straight after each call.
 */
#include "foundation/SaveDialogModel.h"
#include "platform/Worker.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class SaveDialogModelTest : public SarvelTest
{
protected:
    QString home() const { return QDir(root()).absolutePath(); }
    QString at(const QString &relative) const { return QDir(home()).filePath(relative); }
    // Writes the file where XDG_CONFIG_HOME points, so that variable must be set before the call.
    // The text is flushed and the file closed as f goes out of scope, ready to be read. A failed
    // ASSERT here ends this helper but not the test that called it.
    void userDirs(const QByteArray &documentsLine)
    {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QDir().mkpath(config);
        QFile f(QDir(config).filePath(QStringLiteral("user-dirs.dirs")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# written by xdg-user-dirs-update\n" + documentsLine + "\n");
    }
    // The parent folders are made first because opening a file for writing does not create them.
    static void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Kind and name share one string, so a single list comparison checks the kind, the name and
    // the order of the rows.
    QStringList rows(const SaveDialogModel &m) const
    {
        QStringList out;
        for (int i = 0; i < m.rowCount(); ++i) {
            const QModelIndex index = m.index(i);
            out << (m.data(index, SaveDialogModel::IsFolderRole).toBool() ? "folder " : "file ") +
                    m.data(index, SaveDialogModel::NameRole).toString();
        }
        return out;
    }

    // Direct delivery hands a result back inside the call that asked for it; queued delivery would
    // need the event loop to run before a listing showed.
    InlineWorker worker{InlineWorker::Delivery::Direct};
};


TEST_F(SaveDialogModelTest, StartsInTheDocumentsFolderMadeByTheUserDirsRuleElseHome)
{
    struct Case
    {
        const char *what;
        QByteArray userDirsLine; // empty: no user-dirs file
        bool documentsBlockedByAFile;
        const char *expected; // relative to home; "" is home itself
    };
    const Case cases[] = {
        {"no user-dirs file: ~/Documents, made", "", false, "Documents"},
        {"the file names another folder, made", R"(XDG_DOCUMENTS_DIR="$HOME/Schoolwork")", false, "Schoolwork"},
        {"documents switched off (the home folder)", R"(XDG_DOCUMENTS_DIR="$HOME/")", false, ""},
        {"the folder cannot be made", "", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Run by hand so that each case starts afresh: the Documents folder made by the first case
        // would otherwise stand where the last one must put a plain file. The framework calls
        // SetUp before the body and TearDown after it, so the calls stay paired.
        TearDown();
        SetUp();
        if (!c.userDirsLine.isEmpty())
            userDirs(c.userDirsLine);
        if (c.documentsBlockedByAFile)
            touch(at(QStringLiteral("Documents")));
        const QString expected = QDir::cleanPath(at(QString::fromLatin1(c.expected)));
        EXPECT_EQ(SaveDialogModel::startFolder(), expected);
        EXPECT_TRUE(QFileInfo(expected).isDir());
    }
}

TEST_F(SaveDialogModelTest, ListsFoldersThenFilesOfTheTypeAndMovesBetweenFolders)
{
    touch(at(QStringLiteral("Documents/Essays/draft.json")));
    touch(at(QStringLiteral("Documents/Sarvel data 1-4-2026.json")));
    touch(at(QStringLiteral("Documents/notes.txt")));
    touch(at(QStringLiteral("Documents/.hidden.json")));
    QDir().mkpath(at(QStringLiteral("Documents/art")));

    SaveDialogModel dialog(&worker);
    dialog.setSuffix(QStringLiteral("json"));
    // What an empty folder says names the file type once it has one.
    EXPECT_EQ(dialog.emptyText(), QStringLiteral("No folders here."));
    dialog.setTypeName(QStringLiteral("JSON"));
    EXPECT_EQ(dialog.emptyText(), QStringLiteral("No folders or JSON files here."));
    dialog.begin(QStringLiteral("Sarvel data 1-5-2026.json"));
    EXPECT_EQ(dialog.folder(), at(QStringLiteral("Documents")));
    EXPECT_EQ(dialog.folderTitle(), QStringLiteral("Documents"));
    EXPECT_EQ(dialog.fileName(), QStringLiteral("Sarvel data 1-5-2026.json"));
    EXPECT_FALSE(dialog.loading());
    // Names sort without regard to case: art stands before Essays, though a capital E has the
    // lower code. notes.txt is left out for its suffix and .hidden.json for its leading dot.
    EXPECT_EQ(rows(dialog), (QStringList{"folder art", "folder Essays", "file Sarvel data 1-4-2026.json"}));

    dialog.openFolder(QStringLiteral("Essays"));
    EXPECT_EQ(dialog.folder(), at(QStringLiteral("Documents/Essays")));
    EXPECT_EQ(rows(dialog), QStringList{"file draft.json"});
    dialog.goUp();
    dialog.goUp();
    EXPECT_EQ(dialog.folder(), home());
    EXPECT_EQ(dialog.folderTitle(), QStringLiteral("Home"));

    // A folder that cannot be read leaves the one shown, and says so.
    dialog.openFolder(QStringLiteral("no such folder"));
    EXPECT_EQ(dialog.folder(), home());
    EXPECT_EQ(dialog.message(), QStringLiteral("Couldn't open that folder."));
    EXPECT_EQ(dialog.messageTone(), SaveDialogModel::MessageTone::Refusal);
    // A new name takes the line away, tone and all.
    QSignalSpy message(&dialog, &SaveDialogModel::messageChanged);
    dialog.setFileName(QStringLiteral("other.json"));
    // Text and tone change under one signal; the spy was made after the refusal, so it counts just
    // this change.
    EXPECT_EQ(message.count(), 1);
    EXPECT_EQ(dialog.message(), QString());
    EXPECT_EQ(dialog.messageTone(), SaveDialogModel::MessageTone::None);
}

TEST_F(SaveDialogModelTest, SavesUnderTheTypedNameWithTheTypesSuffix)
{
    touch(at(QStringLiteral("Documents/old.json")));
    SaveDialogModel dialog(&worker);
    dialog.setSuffix(QStringLiteral("json"));
    dialog.begin(QStringLiteral("Sarvel data 1-5-2026.json"));
    QSignalSpy chosen(&dialog, &SaveDialogModel::chosen);
    struct Case
    {
        const char *typed;
        const char *chosenName; // null: not saved
        const char *message;
    };
    // Blanks at the ends are dropped, so three spaces count as no name. The suffix is matched
    // without regard to case: spaced.JSON keeps its own, while my export gains .json. A slash
    // would make the name a path, and .. means the parent folder.
    const Case cases[] = {
        {"my export", "my export.json", ""},
        {"  spaced.JSON  ", "spaced.JSON", ""},
        {"", nullptr, "Enter a name for the file."},
        {"   ", nullptr, "Enter a name for the file."},
        {"a/b", nullptr, "A file name can't contain \u201c/\u201d."},
        {"..", nullptr, "Choose another name."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        chosen.clear();
        dialog.setFileName(QString::fromUtf8(c.typed));
        dialog.save();
        EXPECT_EQ(dialog.message(), QString::fromUtf8(c.message));
        // A line that refuses the press is drawn as a failure; no line, no tone.
        EXPECT_EQ(dialog.messageTone(),
                  c.chosenName ? SaveDialogModel::MessageTone::None : SaveDialogModel::MessageTone::Refusal);
        if (c.chosenName) {
            ASSERT_EQ(chosen.count(), 1);
            EXPECT_EQ(chosen[0][0].toString(), at(QStringLiteral("Documents/") + QString::fromUtf8(c.chosenName)));
        } else {
            EXPECT_EQ(chosen.count(), 0);
        }
    }

    // A file that is there is replaced only on a second press; a listed file picked fills the name.
    chosen.clear();
    dialog.pickFile(QStringLiteral("old.json"));
    EXPECT_EQ(dialog.fileName(), QStringLiteral("old.json"));
    dialog.save();
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(dialog.message(), QStringLiteral("\u201cold.json\u201d already exists. Press Save again to replace it."));
    EXPECT_EQ(dialog.messageTone(), SaveDialogModel::MessageTone::Refusal) << "nothing was saved yet";
    // The name is not edited between the two presses, so the second confirms the replacement asked
    // about by the first.
    dialog.save();
    EXPECT_EQ(dialog.messageTone(), SaveDialogModel::MessageTone::None);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toString(), at(QStringLiteral("Documents/old.json")));
}

} // namespace
